/*
 * Turns the raw frames of several serial multimeters into a value, a display text and an
 * over-range flag. A meter's constructor sets the serial line for the protocol types it knows, and
 * its DecodeFrame passes the collected Frame to one decoder. The decoder takes digits, sign,
 * function and range from fixed byte positions and fills Parts from its tables; Finish then builds
 * the text and the scaled value. Publish writes the reading to the channels. A decoder that
 * returns false leaves the previous reading standing. The VC 870 decoding alone keeps state
 * between frames.
 */
#include "hardware/meters/Mm_CodedDigit.h"

#include <array>

namespace nemrix {

namespace {

using Table = std::array<int, 8>;

// The entry of range r, fallback outside 0..7.
int At(const Table& table, int r, int fallback) { return r >= 0 && r < 8 ? table[std::size_t(r)] : fallback; }

// A byte past the end of the frame counts as a clear bit.
bool Bit(const std::string& frame, std::size_t byte, uint8_t mask) {
    return byte < frame.size() && (uint8_t(frame[byte]) & mask) != 0;
}

// Past the end this gives 0, which looks like a real zero byte; the size check at the top of each
// decoder keeps the two apart.
uint8_t Byte(const std::string& frame, std::size_t byte) { return byte < frame.size() ? uint8_t(frame[byte]) : 0; }

// Null stands for "no prefix in this range". In the chained conditionals below the call mostly
// serves as a test, and the last one in a chain supplies the null when no range matched.
const char* InRange(int r, int from, int to, const char* prefix) { return r >= from && r <= to ? prefix : nullptr; }

// The parts of a reading before the number is scaled.
struct Parts {
    // May hold characters beyond '9', such as ':' or '?', which the decoders test as over-range
    // marks.
    std::string digits;
    int point = -1;        // digits before the point; -1: none
    int limit = -1;        // largest point position that gets a "."; -1: every position
    bool negative = false;
    // Replaces the number itself, so the value is also taken from "O.L". overFlag replaces just
    // the display text and sets Overrange; a decoder may set either one or both.
    bool overText = false; // the number shows " O.L"
    bool overFlag = false; // the over-range flag
    const char* prefix = "";
    const char* unit = "";
};

// Example: digits "1234", point 2, limit 3, negative, prefix "k", unit "Ohm" give the number
// "-12.34" and the display "-12.34 kOhm"; the value is -12.34 times the factor for "kOhm".
void Finish(const Parts& p, TDigitReading& out) {
    std::string number = p.digits;
    if (p.point >= 0) {
        // A range nibble used directly as position can reach 15, and insert throws beyond the end
        // of the string, so the position is clamped to the digit count.
        const std::size_t at = std::min<std::size_t>(std::size_t(p.point), number.size());
        // Beyond the limit a blank takes the place of the point: with limit 3, "1234" at position
        // 4 becomes "1234 " and not "1234.".
        number.insert(at, 1, p.limit < 0 || p.point <= p.limit ? '.' : ' ');
    }
    // The sign goes in after the point, because the point position counts digits from the start of
    // the string.
    number.insert(number.begin(), p.negative ? '-' : ' ');
    if (p.overText) number = " O.L";
    const std::string unit = std::string(p.prefix) + p.unit;
    std::string plain;
    // The blanks for a plus sign and for a suppressed point belong to the display; the conversion
    // gets the text without them.
    for (char c : number) {
        if (c != ' ') plain += c;
    }
    // The factor is taken from prefix and unit joined, so a unit given as "mA" scales like prefix
    // "m" with unit "A".
    out.Value = static_cast<double>(MeterTextValue(plain) * TMeterChannels::PrefixFactor(unit));
    out.Display = number + " " + unit;
    out.Overrange = p.overFlag;
    // Runs after the value is computed: with the flag alone set, Value still comes from the digits
    // while the text shows O.L.
    if (p.overFlag) out.Display = std::string(" O.L ").append(unit);
}

// The literal is split because a hex escape takes every hex digit that follows: "\xB0C" would be
// read as one escape, and the same holds for "F".
constexpr const char* kDegC = "\xB0" "C";
constexpr const char* kDegF = "\xB0" "F";

}  // namespace

// Maps the low nibble to '0' and the characters after it: 0x35 gives '5', nibble 10 gives ':' and
// nibble 15 gives '?'. The high bits are ignored.
char DigitChar(uint8_t byte) { return static_cast<char>('0' + (byte & 0x0F)); }

// Stops at the end of the frame, so the text can be shorter than count; callers that index the
// result rely on their own size check.
std::string DigitText(const std::string& frame, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count && i < frame.size(); ++i) text += DigitChar(uint8_t(frame[i]));
    return text;
}

// ------------------------------------------------------------------------------------------ VC 9x0

bool DecodeVC9x0Frame(const std::string& frame, TDigitReading& out) {
    if (frame.size() <= 8) return false;
    const int r = Byte(frame, 5) & 0x0F;
    const int f = Byte(frame, 6) & 0x0F;
    Parts p;
    // Functions 4 and 10, both in ohms, carry four digits; for them the fifth byte is left out of
    // the number.
    p.digits = DigitText(frame, 0, f == 4 || f == 10 ? 4 : 5);
    p.negative = Bit(frame, 8, 0x04);
    // A second digit with nibble 10 marks an overload, which reaches the user through the display
    // text alone.
    p.overText = p.digits.size() > 1 && p.digits[1] == ':';
    const char* prefix = nullptr;
    switch (f) {
        case 0: p.point = r; break;
        case 1:
        case 2: p.point = r; p.unit = "V"; break;
        // Range 0 already has three digits before the point: 12345 reads 123.45 mV.
        case 3: p.point = r + 3; p.unit = "V"; prefix = "m"; break;
        case 4:
            // The table is indexed by range: r = 3 gives position 2 and prefix k, so 1234 reads
            // 12.34 kOhm. Nibbles 8 to 15 fall back to r itself, which Finish clamps.
            p.point = At({0, 3, 1, 2, 3, 1, 2, 7}, r, r);
            p.unit = "Ohm";
            prefix = r >= 2 && r <= 4 ? "k" : (r == 5 || r == 6) ? "M" : nullptr;
            break;
        case 5:
            p.point = At({0, 2, 3, 1, 2, 3, 1, 2}, r, r);
            p.unit = "F";
            // Ranges 1-2 are nano, 3-5 micro, 6-7 milli; with r = 4 the point is at 2 and 12345
            // reads 12.345 uF.
            prefix = InRange(r, 1, 2, "n") ? "n" : InRange(r, 3, 5, "u") ? "u" : InRange(r, 6, 7, "m");
            break;
        case 6: p.point = 4; p.unit = kDegC; break;
        case 7: p.point = r == 0 ? 3 : r == 1 ? 4 : r; p.unit = "A"; prefix = "u"; break;
        case 8: p.point = r == 0 ? 2 : r == 1 ? 3 : r; p.unit = "A"; prefix = "m"; break;
        case 9: p.point = 2; p.unit = "A"; break;
        case 10: p.point = 3; p.unit = "Ohm"; break;
        case 11: p.point = 1; p.unit = "V"; break;
        case 12:
            p.point = At({2, 3, 1, 2, 3, 1, 2, 3}, r, r);
            p.unit = "Hz";
            prefix = InRange(r, 2, 4, "k") ? "k" : InRange(r, 5, 7, "M");
            break;
        case 13: p.point = 4; p.unit = kDegF; break;
        case 14: p.point = 4; p.unit = "W"; break;
        default: p.point = r; p.unit = "%"; break;
    }
    // A null must not reach Parts: Finish builds a std::string from the prefix. Without a match
    // the empty default stays.
    if (prefix) p.prefix = prefix;
    Finish(p, out);
    out.Overrange = false;  // the meter has no over-range flag
    return true;
}

// ------------------------------------------------------------------------------------------ UT 803

bool DecodeUT803Frame(const std::string& frame, TDigitReading& out) {
    // The check also guarantees the four digits that are indexed below without a test of their
    // own.
    if (frame.size() <= 8) return false;
    const int r = Byte(frame, 0) & 0x0F;
    const char f = static_cast<char>(Byte(frame, 5));
    Parts p;
    p.digits = DigitText(frame, 1, 4);
    // With four digits, position 4 would put a point after the last one; the limit turns it into a
    // blank.
    p.limit = 3;
    p.negative = Bit(frame, 6, 0x04);
    p.overFlag = Bit(frame, 6, 0x01);
    // The text and the flag come from different places, the second digit and a status bit, so one
    // can be set without the other.
    p.overText = p.digits[1] == ':';
    const char* prefix = nullptr;
    switch (f) {
        case '1': p.point = 1; p.unit = "V"; break;
        case '2':
            p.point = At({4, 2, 3, 1, 2, 3, 4, 4}, r, r);
            p.unit = "Hz";
            prefix = InRange(r, 1, 2, "k") ? "k" : InRange(r, 3, 4, "M");
            break;
        case '3':
            p.point = At({3, 1, 2, 3, 1, 2, 7, 8}, r, r);
            p.unit = "Ohm";
            prefix = InRange(r, 1, 3, "k") ? "k" : InRange(r, 4, 5, "M");
            break;
        // The status byte that holds sign and over-range also selects the temperature unit: bit
        // 0x08 set means Celsius.
        case '4': p.point = 4; p.unit = Bit(frame, 6, 0x08) ? kDegC : kDegF; break;
        case '5': p.point = 4; p.unit = "Ohm"; break;
        case '6':
            p.point = At({1, 2, 3, 1, 2, 3, 1, 8}, r, r);
            p.unit = "F";
            prefix = InRange(r, 0, 2, "n") ? "n" : InRange(r, 3, 5, "u") ? "u" : InRange(r, 6, 6, "m");
            break;
        case '9': p.point = 2; p.unit = "A"; break;
        case ';': p.point = At({1, 2, 3, 4, 3, 6, 7, 8}, r, r); p.unit = "V"; prefix = InRange(r, 4, 4, "m"); break;
        case '=': p.point = At({3, 4, 3, 4, 5, 6, 7, 8}, r, r); p.unit = "A"; prefix = "u"; break;
        case '>': p.point = 4; break;
        case '?': p.point = At({2, 3, 3, 4, 5, 6, 7, 8}, r, r); p.unit = "A"; prefix = "m"; break;
        default: p.point = r + 1; break;  // "0" and unlisted functions
    }
    if (prefix) p.prefix = prefix;
    Finish(p, out);
    return true;
}

// ------------------------------------------------------------------------------------------ VC 850

bool DecodeVC850Frame(const std::string& frame, TDigitReading& out) {
    if (frame.size() <= 11) return false;
    Parts p;
    p.digits = DigitText(frame, 1, 4);
    p.limit = 3;
    // The sense is inverted here: a clear bit means negative. An ASCII '+' (0x2B) has this bit
    // set, a '-' (0x2D) has it clear.
    p.negative = !Bit(frame, 0, 0x02);
    // A first digit with nibble 15 marks the overload and drives both the text and the flag.
    p.overFlag = p.digits[0] == '?';
    p.overText = p.overFlag;
    // One bit per point position: 1, 2 and 4 stand for one, two and three digits before the point.
    // Another value leaves the number without a point.
    switch (Byte(frame, 6) & 0x07) {
        case 1: p.point = 1; break;
        case 2: p.point = 2; break;
        case 4: p.point = 3; break;
        default: break;
    }
    const struct {
        std::size_t byte;
        uint8_t mask;
        const char* unit;
    } units[] = {{8, 0x02, "%"},   {7, 0x01, "V"},  {10, 0x40, "A"},        {10, 0x20, "Ohm"},
                 {10, 0x08, "Hz"}, {10, 0x04, "F"}, {9, 0x02, "\xB0" "C"}, {9, 0x01, "\xB0" "F"}};
    // The loop doesn't stop at a match, so the last matching entry wins and the table order
    // matters: "F" stands after "%" because a nano reading has both bits set.
    for (const auto& u : units) {
        if (Bit(frame, u.byte, u.mask)) p.unit = u.unit;
    }
    // The high nibble holds the prefix, while the two lowest bits of the same byte select the
    // temperature units above.
    switch (Byte(frame, 9) >> 4) {
        case 1: p.prefix = "M"; break;
        case 2: p.prefix = "K"; break;
        case 4: p.prefix = "m"; break;
        case 8: p.prefix = "\xB5"; break;
        default: break;
    }
    // Nano has no bit of its own in the prefix nibble: it is the "%" bit together with the farad
    // bit. This must come after the switch to override its result.
    if (Bit(frame, 10, 0x04) && Bit(frame, 8, 0x02)) p.prefix = "n";
    Finish(p, out);
    return true;
}

// ------------------------------------------------------------------------------------------ VC 870

namespace {

// Unit, point and prefix of the VC 870's function and range characters.
void Vc870Table(char f, int r, bool alt, Parts& p) {
    const char* prefix = nullptr;
    switch (f) {
        case '0': p.point = At({1, 2, 3, 4, 2, 2, 2, 2}, r, 2); p.unit = "V"; break;
        case '1':
            p.unit = alt ? "\xB0" : "V";
            p.point = alt ? 4 : 3;
            prefix = alt ? nullptr : "m";
            break;
        case '2':
            p.unit = alt ? "" : "Ohm";
            p.point = alt ? 3 : At({3, 1, 3, 4, 2, 3, 2, 2}, r, 2);
            prefix = InRange(r, 1, 3, "k") ? "k" : InRange(r, 4, 7, "M");
            break;
        case '3':
            p.point = At({2, 3, 1, 2, 3, 4, 2, 2}, r, 2);
            p.unit = "F";
            prefix = InRange(r, 0, 2, "n") ? "n" : InRange(r, 3, 5, "u") ? "u" : InRange(r, 6, 7, "m");
            break;
        case '4': p.point = 1; p.unit = "V"; break;
        case '5':
            p.unit = alt ? "%" : "Hz";
            p.point = alt ? 0 : At({2, 3, 1, 2, 3, 1, 2, 3}, r, 2);
            prefix = InRange(r, 2, 4, "k") ? "k" : InRange(r, 5, 7, "M");
            break;
        case '6': p.point = r == 0 ? 3 : r == 1 ? 4 : 2; p.unit = "A"; prefix = "u"; break;
        case '7': p.point = r == 0 ? 2 : r == 1 ? 3 : 2; p.unit = "A"; prefix = "m"; break;
        case '8': p.point = 2; p.unit = "A"; break;
        case '9': p.unit = alt ? "" : "W"; p.point = alt ? 2 : 4; break;
        default: p.point = 2; break;
    }
    if (prefix) p.prefix = prefix;
}

}  // namespace

// A frame whose function, range or second-value flag differs from the previous one is remembered
// and dropped; the next frame that agrees with it is decoded. A change of range therefore costs
// one frame, during which the old reading stays published.
bool TVC870Decoding::Decode(const std::string& frame, TDigitReading& out) {
    if (frame.size() <= 22) return false;
    const uint8_t function = Byte(frame, 0);
    const uint8_t range = Byte(frame, 2);
    const bool second = Bit(frame, 20, 0x01);
    if (function != function_ || range != range_ || second != second_) {
        function_ = function;
        range_ = range;
        second_ = second;
        return false;
    }
    const char f = static_cast<char>(function);
    // Not masked, so a character below '0' gives a negative range; the table lookup answers that
    // with its fallback.
    const int r = range - '0';
    const bool alt = Bit(frame, 1, 0x01);
    Parts p;
    p.digits = DigitText(frame, 3, 5);
    p.limit = 4;
    p.negative = Bit(frame, 15, 0x04);
    p.overFlag = Bit(frame, 15, 0x01);
    p.overText = p.overFlag;
    Vc870Table(f, r, alt, p);
    Finish(p, out);
    out.Second = 0.0;
    if (second) {
        Parts s;
        s.digits = DigitText(frame, 8, 5);
        s.limit = 4;
        // For function '9' the second value is a frequency or, with alt, VA, and has its own
        // scale: 02300 reads 0230.0. For the other functions it shares point, prefix and unit with
        // the main value.
        s.point = f == '9' ? 4 : p.point;
        s.prefix = f == '9' ? "" : p.prefix;
        s.unit = f == '9' ? (alt ? "VA" : "Hz") : p.unit;
        // This local hides the flag of the same name. Just its Value is used; the second display
        // text is discarded.
        TDigitReading second;
        Finish(s, second);
        out.Second = second.Value;
    }
    return true;
}

// ------------------------------------------------------------------------------------------ UT 61E

bool DecodeUT61EBlock(const std::string& block, TDigitReading& out) {
    // Expects one block cut out by TUT61E::DecodeFrame, not the whole receive buffer.
    if (block.size() < 14) return false;
    const int r = Byte(block, 0) - '0';
    const char f = static_cast<char>(Byte(block, 6));
    Parts p;
    p.digits = DigitText(block, 1, 5);
    p.limit = 4;
    p.negative = Bit(block, 7, 0x04);
    p.overFlag = Bit(block, 7, 0x01);
    p.overText = p.overFlag;
    const char* prefix = nullptr;
    switch (f) {
        case '0': p.point = r == 0 ? 2 : r == 1 ? 3 : 2; p.unit = "A"; break;
        case '1': p.point = 1; p.unit = "V"; break;
        case '2':
            // Example: function '2', range 5 gives position 1 and prefix M, so 12345 reads 1.2345
            // MHz.
            p.point = At({3, 4, 3, 2, 3, 1, 2, 3}, r, 2);
            p.unit = "Hz";
            prefix = InRange(r, 3, 4, "k") ? "k" : InRange(r, 5, 7, "M");
            break;
        case '3':
            p.point = At({3, 1, 2, 3, 1, 2, 3, 2}, r, 2);
            p.unit = "Ohm";
            prefix = InRange(r, 1, 3, "k") ? "k" : InRange(r, 4, 7, "M");
            break;
        case '4': p.point = 4; break;
        case '5': p.point = 3; break;
        case '6':
            p.point = At({2, 3, 1, 2, 3, 1, 2, 3}, r, 2);
            p.unit = "F";
            prefix = InRange(r, 0, 1, "n") ? "n" : InRange(r, 2, 4, "u") ? "u" : InRange(r, 5, 7, "m");
            break;
        case '9': p.point = 2; prefix = "m"; break;
        case ';': p.point = At({1, 2, 3, 4, 3, 2, 2, 2}, r, 2); p.unit = "V"; prefix = InRange(r, 4, 4, "m"); break;
        case '=': p.point = r == 0 ? 3 : r == 1 ? 4 : 2; p.unit = "A"; prefix = "u"; break;
        // The milli sits in the unit here, which Finish scales in the same way as a separate
        // prefix.
        case '?': p.point = r == 0 ? 2 : r == 1 ? 3 : 2; p.unit = "mA"; break;
        default: p.point = 2; break;
    }
    // These status bits override the unit chosen by the function, so they must follow the switch;
    // "%" wins when both are set.
    if (Bit(block, 10, 0x01)) p.unit = "Hz";
    if (Bit(block, 7, 0x08)) p.unit = "%";
    if (prefix) p.prefix = prefix;
    Finish(p, out);
    return true;
}

// ------------------------------------------------------------------------------------------ UT 70D

bool DecodeUT70DFrame(const std::string& received, TDigitReading& out) {
    if (received.size() <= 11) return false;
    // An optional leading 0xE2 is removed so that the byte positions below hold either way. The
    // shortest accepted frame then still has 11 bytes, and byte 9 is the last one read.
    const std::string frame = uint8_t(received[0]) == 0xE2 ? received.substr(1) : received;
    const uint8_t f = Byte(frame, 1);
    // Bit 0x40 is ignored: 0xC2 and 0x82 are the same mode in the tables below.
    const uint8_t mode = Byte(frame, 2) & 0xBF;
    const bool frequency = Bit(frame, 4, 0x04);
    Parts p;
    // A frequency has five digits, with byte 5 in front of the usual four from bytes 6 to 9.
    p.digits = (frequency ? DigitText(frame, 5, 1) : std::string()) + DigitText(frame, 6, 4);
    p.limit = 3;
    p.negative = Bit(frame, 4, 0x10);
    p.overFlag = Bit(frame, 4, 0x08);
    p.overText = DigitChar(Byte(frame, 6)) == ':';
    p.point = 2;
    const char* prefix = nullptr;
    // Changes the point just for the modes listed; an unlisted mode keeps the position set before,
    // which is 2.
    auto point = [&](std::initializer_list<std::pair<uint8_t, int>> table) {
        for (const auto& [m, position] : table) {
            if (m == mode) p.point = position;
        }
    };
    switch (f) {
        case 0xA8:
        case 0xA9: p.unit = "A"; point({{0x82, 1}}); break;
        case 0xB0:
        case 0xB1:
            p.unit = "A";
            point({{0x8A, 3}});
            // Mode 0x9D becomes a percentage after the switch and must not be scaled by milli.
            prefix = mode == 0x9D ? nullptr : "m";
            break;
        case 0xD8: p.unit = "V"; p.point = 1; break;
        case 0xE0:
            p.unit = mode == 0xB2 ? "S" : "Ohm";
            // Mode 0x9A puts the point at 3 with prefix k, so 1234 reads 123.4 kOhm; mode 0x92 is
            // not listed and keeps 2, which gives 12.34 kOhm.
            point({{0x82, 3}, {0x8A, 1}, {0x9A, 3}, {0xA2, 1}});
            prefix = (mode == 0x8A || mode == 0x92 || mode == 0x9A) ? "k"
                     : mode == 0xA2                                 ? "M"
                     : mode == 0xB2                                 ? "n"
                                                                    : nullptr;
            break;
        case 0xE1:
            p.unit = "F";
            point({{0x80, 1}, {0x90, 3}, {0x98, 1}, {0xA8, 3}});
            prefix = (mode == 0x80 || mode == 0x90) ? "n" : (mode == 0x98 || mode == 0xA8) ? "u" : nullptr;
            break;
        case 0xE8:
            p.unit = "V";
            point({{0x8A, 3}});
            prefix = mode == 0x9D ? nullptr : "m";
            break;
        case 0xF0: p.unit = "V"; point({{0x82, 1}, {0x92, 3}, {0x9A, 4}}); break;
        case 0xF8:
            p.unit = "V";
            point({{0x82, 3}, {0x8A, 1}, {0x9A, 3}, {0xA2, 4}});
            prefix = mode == 0x82 ? "m" : nullptr;
            break;
        default: break;
    }
    // Both override the function's unit, and the percent mode comes last so that it wins over the
    // frequency bit.
    if (frequency) p.unit = "Hz";
    if (mode == 0x9D) p.unit = "%";
    if (prefix) p.prefix = prefix;
    Finish(p, out);
    return true;
}

// ------------------------------------------------------------------------------------------ UT 70B

bool DecodeUT70BFrame(const std::string& frame, TDigitReading& out) {
    if (frame.size() <= 11) return false;
    // The layout matches the UT 803's, but the range is not masked to a nibble; values outside 0
    // to 7 take the fallback 2 in the tables.
    const int r = Byte(frame, 0) - '0';
    const char f = static_cast<char>(Byte(frame, 5));
    Parts p;
    p.digits = DigitText(frame, 1, 4);
    p.limit = 3;
    p.negative = Bit(frame, 6, 0x04);
    p.overFlag = Bit(frame, 6, 0x01);
    p.overText = p.overFlag;
    const char* prefix = nullptr;
    switch (f) {
        case '1': p.point = 1; p.unit = "V"; break;
        case '2':
            p.point = At({1, 2, 3, 1, 2, 3, 2, 2}, r, 2);
            p.unit = "Hz";
            prefix = InRange(r, 0, 2, "k") ? "k" : InRange(r, 3, 7, "M");
            break;
        case '3':
            p.point = At({3, 1, 2, 3, 1, 2, 2, 2}, r, 2);
            p.unit = "Ohm";
            prefix = InRange(r, 1, 3, "k") ? "k" : InRange(r, 4, 7, "M");
            break;
        case '4': p.point = 4; p.unit = Bit(frame, 6, 0x08) ? kDegC : kDegF; break;
        case '6':
            p.point = At({1, 2, 3, 1, 2, 3, 1, 2}, r, 2);
            p.unit = "F";
            prefix = InRange(r, 0, 2, "n") ? "n" : InRange(r, 3, 5, "u") ? "u" : InRange(r, 6, 7, "m");
            break;
        case '9': p.point = r == 0 ? 2 : r == 1 ? 3 : 2; p.unit = "A"; prefix = "m"; break;
        // Range 0 is the millivolt range: 1234 reads 123.4 mV. In range 4 the position exceeds the
        // limit and the number shows without a point.
        case ';': p.point = At({3, 1, 2, 3, 4, 2, 2, 2}, r, 2); p.unit = "V"; prefix = InRange(r, 0, 0, "m"); break;
        case '=': p.point = r == 0 ? 3 : r == 1 ? 4 : 2; p.unit = "A"; prefix = "u"; break;
        case '?': p.point = 2; p.unit = "A"; break;
        default: p.point = 2; break;  // "5" and unlisted functions
    }
    if (prefix) p.prefix = prefix;
    Finish(p, out);
    return true;
}

// ------------------------------------------------------------------------------------------ meters

TCodedDigitMeter::TCodedDigitMeter(TDigitDecoder decoder, bool overrangeChannel)
    : decoder_(decoder), overrangeChannel_(overrangeChannel) {
    // Channel 1 is the value and channel 2 the flag. Publish addresses the flag as the last
    // channel, so the channel count decides where it goes.
    if (overrangeChannel) {
        SetKanalAnz(2);
        NameOverrangeChannel();
    }
}

// A rejected frame publishes nothing and the channels keep their values. TVC870 and TUT61E pass no
// decoder to the constructor and override this method instead.
void TCodedDigitMeter::DecodeFrame() {
    TDigitReading reading;
    if (decoder_ != nullptr && decoder_(Frame, reading)) Publish(reading);
}

void TCodedDigitMeter::Publish(const TDigitReading& reading) {
    Value(1) = reading.Value;
    Display() = reading.Display;
    // The flag is given as a level, 5.0 or 0.0, like the driver's error pin.
    if (overrangeChannel_) Value(KanalAnz()) = reading.Overrange ? 5.0 : 0.0;
}

// Has no over-range channel. A type other than 21 leaves the line settings as the base class made
// them.
TVC9x0::TVC9x0(int type) : TCodedDigitMeter(DecodeVC9x0Frame, false) {
    if (type == 21) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
}

// Types 27 and 32 differ in parity alone: odd against none.
TUT803::TUT803(int type) : TCodedDigitMeter(DecodeUT803Frame) {
    if (type == 27) SetLine(TBaudRate::__19200, TDataBits::_7, TParity::Odd, TStopBits::_1);
    if (type == 32) SetLine(TBaudRate::__19200, TDataBits::_7, TParity::None, TStopBits::_1);
}

TUT803II::TUT803II(int type) : TUT803(type) {}

TVC850::TVC850(int type) : TCodedDigitMeter(DecodeVC850Frame) {
    if (type == 31) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::Odd, TStopBits::_1);
}

TVC870::TVC870(int type) {
    if (type == 30) SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
    // Three channels: the main value, the second value and the flag. The flag moves to channel 3
    // because Publish uses the last one, which leaves channel 2 for Second.
    SetKanalAnz(3);
    NameOverrangeChannel();
}

// Needs its own override because the decoding has to remember the previous frame, and because
// Publish doesn't write the second value.
void TVC870::DecodeFrame() {
    TDigitReading reading;
    if (!decoding_.Decode(Frame, reading)) return;
    Publish(reading);
    Value(2) = reading.Second;
}

TUT61E::TUT61E(int type) {
    if (type == 33) SetLine(TBaudRate::__19200, TDataBits::_7, TParity::Odd, TStopBits::_1);
}

// Sends no bytes: the request consists of DTR on and RTS off. If setting DTR throws, RTS is left
// as it is and the error ends here, so reception can go on.
void TUT61E::SendRequest() {
    if (!Comm().IsOpen()) return;
    try {
        Comm().SetDTR(true);
        Comm().SetRTS(false);
    } catch (const ECommError&) {
        // A line without modem control (a pseudo-terminal): the meter is powered otherwise.
    }
}

// Data counts as seen even when nothing is read: while the frame timer runs, new bytes are left
// waiting in the port for a later call.
void TUT61E::OnRxCount() {
    SetDataSeen(true);
    if (FrameTimerObject().Enabled()) return;
    const std::string chunk = ReadWaiting(kChunk);
    // The detour over c_str() cuts the chunk at its first zero byte.
    Frame += std::string(chunk.c_str());  // appended to the remainder of the last block
    FrameTimerObject().SetEnabled(true);
}

// Takes every complete block out of Frame but decodes the newest one alone, so a backlog doesn't
// delay the display. With two blocks and three bytes waiting, the first block is dropped, the
// second decoded, and the three bytes stay for the next chunk.
void TUT61E::DecodeFrame() {
    std::string last;
    while (Frame.size() >= kBlock) {
        last = Frame.substr(0, kBlock);
        Frame.erase(0, kBlock);
    }
    TDigitReading reading;
    if (!last.empty() && DecodeUT61EBlock(last, reading)) Publish(reading);
}

TUT70D::TUT70D(int type) : TCodedDigitMeter(DecodeUT70DFrame) {
    if (type == 28) SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
}

// This meter is polled: the single byte 0x89 asks for a reading.
void TUT70D::SendRequest() { Send(std::string(1, '\x89')); }

TUT70B::TUT70B(int type) : TCodedDigitMeter(DecodeUT70BFrame) {
    if (type == 29) SetLine(TBaudRate::___2400, TDataBits::_7, TParity::Odd, TStopBits::_1);
}

}  // namespace nemrix
