/*
 * Converts long double values to and from two stored layouts, the 10-byte extended and the 6-byte
 * real, by arithmetic on mantissa and exponent instead of copying memory, so the CPU's own float
 * layout and byte order do not matter. Each encoder splits the magnitude with frexp, biases the
 * exponent and adds the sign last; each decoder reassembles the integer mantissa and scales it
 * with ldexp. FitsReal48 tells a caller beforehand whether EncodeReal48 would have to clamp. The
 * functions share only the two biases.
 */
#include "core/stream/RealCodecs.h"

#include <cmath>

namespace nemrix {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kReal48Bias = 129;

}  // namespace

ExtendedBytes EncodeExtended(long double value) {
    const bool negative = std::signbit(value);
    uint16_t exponent = 0;
    uint64_t mantissa = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;  // quiet NaN
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0) {
        const long double a = std::fabs(value);
        int e = 0;
        const long double m = std::frexp(a, &e);  // a = m * 2^e, 0.5 <= m < 1
        // frexp yields 0.5 <= m < 1 while the stored form is 1.x, hence e - 1. For 1.0, m is 0.5
        // and e is 1, so the field is 16383 and the mantissa 2^63.
        const int biased = e - 1 + kExtendedBias;
        if (biased > 0) {
            exponent = static_cast<uint16_t>(biased);
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        } else {
            // Denormal: exponent field 0, value = mantissa * 2^(1 - bias - 63).
            mantissa = static_cast<uint64_t>(std::ldexp(a, kExtendedBias - 1 + 63));
        }
    }
    ExtendedBytes out{};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    const uint16_t top = static_cast<uint16_t>(exponent | (negative ? 0x8000 : 0));
    out[8] = static_cast<uint8_t>(top);
    out[9] = static_cast<uint8_t>(top >> 8);
    return out;
}

long double DecodeExtended(const uint8_t* bytes) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
    const uint16_t top = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & 0x7FFF;
    long double v;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit integer bit, so the fraction alone decides between infinity
        // and NaN.
        v = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
    } else if (exponent == 0) {
        v = std::ldexp(static_cast<long double>(mantissa), 1 - kExtendedBias - 63);
    } else {
        v = std::ldexp(static_cast<long double>(mantissa), exponent - kExtendedBias - 63);
    }
    return negative ? -v : v;
}

bool FitsReal48(long double value) {
    // The top exponent byte 255 minus the bias 129 gives the 126.
    static const long double largest = std::ldexp(2.0L - std::ldexp(1.0L, -39), 126);
    return std::isfinite(value) && std::fabs(value) <= largest;
}

Real48Bytes EncodeReal48(long double value) {
    Real48Bytes out{};
    // Negative zero ends here too, so its sign is not stored.
    if (std::isnan(value) || value == 0) return out;
    const bool negative = std::signbit(value);
    uint64_t fraction;
    int biased;
    if (std::isinf(value)) {
        biased = 255;
        fraction = (1ull << 39) - 1;
    } else {
        int e = 0;
        const long double m = std::frexp(std::fabs(value), &e);  // 0.5 <= m < 1
        auto significand = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, 40)));
        if (significand == (1ull << 40)) {  // rounded up to the next power of two
            significand = 1ull << 39;
            ++e;
        }
        // For 1.0 the significand is 2^39 and e is 1, which gives exponent byte 129 and fraction
        // 0. This must follow the rounding step, which may have raised e.
        biased = e - 1 + kReal48Bias;
        fraction = significand - (1ull << 39);
        if (biased < 1) return out;  // too small: 0
        if (biased > 255) {
            biased = 255;
            fraction = (1ull << 39) - 1;
        }
    }
    out[0] = static_cast<uint8_t>(biased);
    for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
    // The fraction is below 2^39 and leaves the top bit of byte 5 free for the sign.
    if (negative) out[5] |= 0x80;
    return out;
}

long double DecodeReal48(const uint8_t* bytes) {
    if (bytes[0] == 0) return 0;
    uint64_t fraction = bytes[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
    // Puts the hidden leading 1 back; the extra -39 undoes the scaling of the fraction to an
    // integer.
    const long double v =
        std::ldexp(static_cast<long double>((1ull << 39) | fraction), bytes[0] - kReal48Bias - 39);
    return (bytes[5] & 0x80) ? -v : v;
}

}  // namespace nemrix
