#pragma once
// The bits of an x87 extended value, for steps that compare, order and copy values without 80-bit
// loads and stores (which cost more than the rest of such a step).
#include <cstdint>
#include <cstring>
#include <limits>

namespace nemrix {

// The significand and the sign-and-exponent word of an x87 extended value.
struct TExtendedBits {
    uint64_t Significand;
    uint16_t SignExponent;

    explicit TExtendedBits(const long double& x) {
        static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended format");
        std::memcpy(&Significand, &x, sizeof Significand);
        std::memcpy(&SignExponent, reinterpret_cast<const char*>(&x) + sizeof Significand, sizeof SignExponent);
    }
    TExtendedBits(uint64_t significand, uint16_t signExponent)
        : Significand(significand), SignExponent(signExponent) {}
    // A normal number (not a zero, denormal, infinity or NaN, nor an encoding the FPU does not
    // make): two of them are equal as values exactly when their bits are.
    bool Plain() const {
        const unsigned exponent = SignExponent & 0x7FFFu;
        return exponent - 1u < 0x7FFEu && (Significand >> 63) != 0;
    }
    bool SameBits(const TExtendedBits& other) const {
        return Significand == other.Significand && SignExponent == other.SignExponent;
    }
    // Not a zero, denormal or pseudo-denormal. A plain number and such a one with other bits are
    // not equal as values: the other one is then another number, an infinity, a NaN, or an
    // encoding the FPU refuses (which compares unordered, as a NaN).
    bool ExponentAboveZero() const { return (SignExponent & 0x7FFFu) != 0; }
    long double Value() const {
        long double x = 0;
        std::memcpy(&x, &Significand, sizeof Significand);
        std::memcpy(reinterpret_cast<char*>(&x) + sizeof Significand, &SignExponent, sizeof SignExponent);
        return x;
    }
};

// A whole number in 80 bits that orders plain numbers (TExtendedBits::Plain) as their values:
// a < b exactly when OrderKey(a) < OrderKey(b). Stored in 10 bytes (TStoredKey).
using TOrderKey = unsigned __int128;

inline TOrderKey OrderKey(const TExtendedBits& x) {
    // The magnitude's bits (exponent over significand) grow with the magnitude; positive numbers
    // lie above 2^79 (the sign bit set), negative ones below it in reverse (all 80 bits flipped:
    // 2^79 - 1 - magnitude). Without a branch.
    const uint64_t negative = static_cast<uint64_t>(-static_cast<int64_t>(x.SignExponent >> 15));
    const uint64_t high = (x.SignExponent ^ (negative | 0x8000u)) & 0xFFFFu;
    return static_cast<TOrderKey>(high) << 64 | (x.Significand ^ negative);
}

// OrderKey of a plain number or of +0 (which orders between the negative and the positive ones
// and equals no other such number), false for another number (-0 too): a positive one's key is
// its bits with the sign bit set (few instructions), a negative one's made the long way.
inline bool StepOrderKey(const TExtendedBits& x, TOrderKey& key) {
    const uint64_t signExponent = x.SignExponent;
    if (__builtin_expect(signExponent - 1 < 0x7FFE && static_cast<int64_t>(x.Significand) < 0, 1)) {
        key = static_cast<TOrderKey>(signExponent + 0x8000) << 64 | x.Significand;  // the sign bit was 0
        return true;
    }
    if (x.Plain() || (signExponent == 0 && x.Significand == 0)) {
        key = OrderKey(x);
        return true;
    }
    return false;
}

// The number of a key made by OrderKey.
inline TExtendedBits KeyBits(TOrderKey key) {
    constexpr TOrderKey kMiddle = static_cast<TOrderKey>(1) << 79;
    const bool negative = key < kMiddle;
    const TOrderKey magnitude = negative ? kMiddle - 1 - key : key - kMiddle;
    return TExtendedBits(static_cast<uint64_t>(magnitude),
                         static_cast<uint16_t>((magnitude >> 64) | (negative ? 0x8000u : 0u)));
}

// An order key in 10 bytes without alignment (to pack several with other state on a cache line).
struct TStoredKey {
    unsigned char Bytes[10] = {};

    TOrderKey Get() const {
        uint64_t low = 0;
        uint16_t high = 0;
        std::memcpy(&low, Bytes, sizeof low);
        std::memcpy(&high, Bytes + sizeof low, sizeof high);
        return static_cast<TOrderKey>(high) << 64 | low;
    }
    void Set(TOrderKey key) {
        const uint64_t low = static_cast<uint64_t>(key);
        const uint16_t high = static_cast<uint16_t>(key >> 64);
        std::memcpy(Bytes, &low, sizeof low);
        std::memcpy(Bytes + sizeof low, &high, sizeof high);
    }
};

}  // namespace nemrix
