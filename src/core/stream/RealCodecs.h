#pragma once
// Explicit codecs of the stored floating-point layouts, exact on any CPU.
#include <array>
#include <cstdint>

namespace nemrix {

// 80-bit extended: 64-bit significand with explicit integer bit (bytes 0-7), then the 15-bit
// exponent (bias 16383) with the sign in the top bit (bytes 8-9).
using ExtendedBytes = std::array<uint8_t, 10>;
ExtendedBytes EncodeExtended(long double value);
long double DecodeExtended(const uint8_t* bytes);  // reads 10 bytes

// 6-byte real: byte 0 the exponent (bias 129, 0 means the value 0), bytes 1-5 the 39-bit fraction
// of a significand with hidden leading 1 (byte 1 lowest), the sign in the top bit of byte 5.
// Encoding rounds to nearest, halves to even; values too small for the format become 0, values too
// large become the largest value of their sign, NaN becomes 0.
using Real48Bytes = std::array<uint8_t, 6>;
Real48Bytes EncodeReal48(long double value);
long double DecodeReal48(const uint8_t* bytes);  // reads 6 bytes
// Whether the 6-byte real holds the value without overflow: a finite value of magnitude at most
// the format's largest, (2 - 2^-39) x 2^126 (about 1.7e38).
bool FitsReal48(long double value);

}  // namespace nemrix
