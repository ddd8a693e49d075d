/*
 * Pins the exact bytes that the two real-number codecs produce, then decodes the same bytes to
 * check the way back. The 10-byte form stores its significand in bytes 0 to 7, lowest first, and
 * the exponent with the sign in bytes 8 and 9. Real48 starts with its exponent byte and keeps the
 * sign in the top bit of the last one. Extended values must return unchanged, while Real48 values
 * may return rounded, clamped or as zero. The expected extended bytes need a long double with a
 * 64-bit significand.
 */
#include <gtest/gtest.h>

#include "core/stream/RealCodecs.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace nemrix;

namespace {

// Copies an encoding into a vector so that it compares with the expected bytes, length included. N
// is deduced, so it serves both the 10-byte and the 6-byte arrays.
template <std::size_t N>
std::vector<uint8_t> V(const std::array<uint8_t, N>& a) { return {a.begin(), a.end()}; }

}  // namespace

TEST(RealCodecs, ExtendedBytesAreExact) {
    struct Case { long double value; std::vector<uint8_t> bytes; };
    // -2.5 is -1.25 * 2^1: the exponent 16383 + 1 = 0x4000 with the sign bit is 0xC000, stored as
    // 00 C0, and 1.25 puts 0xA0 into byte 7.
    const Case cases[] = {
        {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.5L, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
        {0.1L, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
        {5.0L, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40}},
        {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {std::numeric_limits<long double>::max(),
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
        {std::numeric_limits<long double>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
        {std::numeric_limits<long double>::denorm_min(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<long double>::min() / 2, {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}},
        {std::numeric_limits<long double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
        {-std::numeric_limits<long double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
        {1e33L, {}},  // round trip only
        {-123456789.123456789L, {}},
        {static_cast<long double>(0.1), {}},  // a double widened
    };
    for (const Case& c : cases) {
        const ExtendedBytes b = EncodeExtended(c.value);
        if (!c.bytes.empty()) {
            EXPECT_EQ(V(b), c.bytes) << static_cast<double>(c.value);
        }
        const long double back = DecodeExtended(b.data());
        EXPECT_EQ(back, c.value) << static_cast<double>(c.value);
        // -0.0 == 0.0 is true, so the comparison above cannot tell the two zeros apart; the sign
        // bit can.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    const ExtendedBytes nan = EncodeExtended(std::numeric_limits<long double>::quiet_NaN());
    // The mask leaves the sign of the NaN open.
    EXPECT_EQ(nan[9] & 0x7F, 0x7F);
    EXPECT_EQ(nan[8], 0xFF);
    EXPECT_EQ(nan[7], 0xC0);
    EXPECT_TRUE(std::isnan(DecodeExtended(nan.data())));
    // Any payload with the top exponent is NaN; a denormal exponent with the integer bit set still
    // has its value.
    const uint8_t signalling[10] = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(DecodeExtended(signalling)));
    const uint8_t pseudo[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0};
    EXPECT_EQ(DecodeExtended(pseudo), std::numeric_limits<long double>::min());
}

TEST(RealCodecs, Real48BytesAreExact) {
    struct Case { long double value; std::vector<uint8_t> bytes; long double back; };
    // 10 is 1.25 * 2^3: the exponent byte is 129 + 3 = 0x84, and the fraction 0.25 fills the seven
    // bits below the sign as 0x20.
    const Case cases[] = {
        {10.0L, {0x84, 0, 0, 0, 0, 0x20}, 10.0L},
        {-10.0L, {0x84, 0, 0, 0, 0, 0xA0}, -10.0L},
        {1.0L, {0x81, 0, 0, 0, 0, 0}, 1.0L},
        {0.5L, {0x80, 0, 0, 0, 0, 0}, 0.5L},
        {0.0L, {0, 0, 0, 0, 0, 0}, 0.0L},
        // 0.1 rounds to the nearest 40-bit significand: 1.6 * 2^39 = ...220.8 -> ...221.
        {0.1L, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 879609302221.0L / 549755813888.0L / 16},
        // Exactly halfway between two neighbours: to the even one.
        {1.0L + std::ldexp(1.0L, -40), {0x81, 0, 0, 0, 0, 0}, 1.0L},
        {1.0L + 3 * std::ldexp(1.0L, -40), {0x81, 2, 0, 0, 0, 0}, 1.0L + std::ldexp(1.0L, -38)},
        // Rounding up across a power of two raises the exponent.
        {2.0L - std::ldexp(1.0L, -41), {0x82, 0, 0, 0, 0, 0}, 2.0L},
        {std::ldexp(1.0L, -140), {0, 0, 0, 0, 0, 0}, 0.0L},  // too small
        {std::ldexp(1.0L, 200), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         std::ldexp(2.0L - std::ldexp(1.0L, -39), 126)},  // too large: the largest value
    };
    for (const Case& c : cases) {
        const Real48Bytes b = EncodeReal48(c.value);
        EXPECT_EQ(V(b), c.bytes) << static_cast<double>(c.value);
        EXPECT_EQ(DecodeReal48(b.data()), c.back) << static_cast<double>(c.value);
    }
    // The format has no pattern for NaN, so it is written as zero.
    EXPECT_EQ(V(EncodeReal48(std::nanl(""))), std::vector<uint8_t>(6, 0));
    const uint8_t zeroExponent[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // An exponent byte of 0 means zero whatever the other five bytes hold, the sign bit included.
    EXPECT_EQ(DecodeReal48(zeroExponent), 0.0L);
}
