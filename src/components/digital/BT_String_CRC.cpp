/*
 * Computes a CRC of 1 to 32 bits over the bytes of a text. Calculate turns the pins into flags and
 * 32-bit words by way of LowWord32, and CalcCRC runs the division bit by bit. ReverseBits adapts
 * the values to a register that shifts right.
 */
#include "components/digital/BT_String_CRC.h"

#include <cmath>

namespace nemrix {

namespace {
const TTextMember kBTStrCRCMember = {
    "$CRC", {"$CRC", "$CRC", "$CRC"}, "CRC", {"$D", "C", "P", "I", "/R1", "/R2", "/R3", "FX"}, {"CRC"}};
}  // namespace

// The lowest bit is moved out first and so ends up highest: value 3 with n = 4 gives 12.
uint32_t ReverseBits(uint32_t value, int n) {
    uint32_t out = 0;
    for (int k = 0; k < n; ++k) {
        out = (out << 1) | (value & 1u);
        value >>= 1;
    }
    return out;
}

uint32_t CalcCRC(const std::string& data, uint32_t init, unsigned flags, uint32_t finalXor, uint32_t poly,
                 int width) {
    uint32_t r = ReverseBits(init, width);
    // A right shift needs the polynomial mirrored: 0x07 at width 8 becomes 0xE0.
    if ((flags & kCrcPolyAsItIs) == 0) poly = ReverseBits(poly, width);
    for (const char c : data) {
        uint32_t b = static_cast<unsigned char>(c);
        if ((flags & kCrcBytesAsTheyAre) == 0) b = ReverseBits(b, 8);
        for (int k = 0; k < 8; ++k) {
            // The polynomial is applied only when the bit leaving the register differs from the
            // next data bit, lowest first.
            r = ((b ^ r) & 1u) != 0 ? (r >> 1) ^ poly : r >> 1;
            b >>= 1;
        }
    }
    if ((flags & kCrcResultAsItIs) == 0) r = ReverseBits(r, width);
    return finalXor ^ r;
}

uint32_t LowWord32(long double value) {
    if (!std::isfinite(value)) return 0;
    // fmodl is exact, so any finite value keeps exactly its low 32 bits.
    long double low = std::fmod(std::nearbyint(value), 4294967296.0L);
    // fmod keeps the sign of its first argument, so -1 is lifted to 4294967295.
    if (low < 0) low += 4294967296.0L;
    return static_cast<uint32_t>(low);
}

TBTStrCRC::TBTStrCRC() : TTextBT(kBTStrCRCMember) { HelpContext = kHelpContext; }

void TBTStrCRC::Calculate() {
    const std::string data = GetInputText(0);
    long double w = GetInputValue(1);
    // The negated test also catches NaN, which becomes width 1.
    if (!(w >= 1.0L)) w = 1.0L;
    if (w > 32.0L) w = 32.0L;
    unsigned flags = 0;
    if (!GetInputBool(4)) flags |= kCrcBytesAsTheyAre;
    if (!GetInputBool(5)) flags |= kCrcPolyAsItIs;
    if (!GetInputBool(6)) flags |= kCrcResultAsItIs;
    const uint32_t crc = CalcCRC(data, LowWord32(GetInputValue(3)), flags, LowWord32(GetInputValue(7)),
                                 LowWord32(GetInputValue(2)), static_cast<int>(std::nearbyint(w)));
    SetOutputValue(0, static_cast<long double>(crc));
}

}  // namespace nemrix
