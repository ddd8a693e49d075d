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

}  // namespace nemrix
