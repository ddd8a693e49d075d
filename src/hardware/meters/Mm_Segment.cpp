/*
 * Decodes meters whose frames mirror their display, turning segment bits or packed digits into a
 * number text, a unit and channel values. Each class sets up its serial line, decides how a frame
 * is cut from the byte stream (by the base reception, an end character, a byte count or polling)
 * and then writes Value and Display in DecodeFrame. For most of these meters the value is parsed
 * from the number text that is shown, so the two agree. Frames that are rejected or skipped leave
 * the earlier readings standing.
 */
#include "hardware/meters/Mm_Segment.h"

#include <cmath>

namespace nemrix {

namespace {

// A byte past the end reads as 0, so a bit test on a short frame gives false instead of reading
// out of bounds.
uint8_t Byte(const std::string& frame, std::size_t byte) { return byte < frame.size() ? uint8_t(frame[byte]) : 0; }
bool Bit(const std::string& frame, std::size_t byte, uint8_t mask) { return (Byte(frame, byte) & mask) != 0; }

// Pattern tables: the digit of a seven-segment pattern, or "/".
char Vc8x0Digit(int pattern) {
    // The pattern is the sum of the lit segments: b (2) and c (4) alone give 0x06, the digit 1.
    switch (pattern) {
        case 0x3F: return '0';
        case 0x06: return '1';
        case 0x5B: return '2';
        case 0x4F: return '3';
        case 0x66: return '4';
        case 0x6D: return '5';
        case 0x7D: return '6';
        case 0x07: return '7';
        case 0x7F: return '8';
        case 0x6F: return '9';
        default: return '/';
    }
}

char Hc608Digit(int pattern) {
    // This display differs from the shared table in three patterns: a dark digit counts as 0, the
    // 7 is drawn with segment f as well (1 + 2 + 4 + 32 = 0x27), and the plain 0x07 is therefore
    // unknown.
    switch (pattern) {
        case 0x3F:
        case 0x00: return '0';
        case 0x27: return '7';
        case 0x07: return '/';
        default: return Vc8x0Digit(pattern);
    }
}

// Number text with a blank in front unless negative; " O.L" for an unknown pattern.
std::string FinishNumber(std::string number) {
    // One unknown digit voids the whole number, its sign and points included.
    if (number.find('/') != std::string::npos) number = " O.L";
    if (number.empty() || number[0] != '-') number.insert(number.begin(), ' ');
    return number;
}

// Parses the finished number text and scales it by the factor that belongs to the prefix of the
// unit text, so the prefix must already be in unit.
double NumberValue(const std::string& number, const std::string& unit) {
    return static_cast<double>(MeterTextValue(number) * TMeterChannels::PrefixFactor(unit));
}

}  // namespace

// ------------------------------------------------------------------------------------------ VC 8x0

bool DecodeVC8x0Frame(const std::string& frame, TSegmentReading& out) {
    if (frame.size() <= 13 || (Byte(frame, 13) != 0xE8 && Byte(frame, 13) != 0xE1)) return false;
    const bool temperature = Byte(frame, 13) == 0xE1;
    // The segments of a digit are spread over two bytes: a, f and e in the first, b, g, c and d in
    // the second. With 0x00 and 0x05 only b and c are lit, the pattern is 2 + 4 = 6 and the digit
    // is 1.
    auto digit = [&](std::size_t first) {
        const std::size_t second = first + 1;
        int pattern = 0;
        if (Bit(frame, first, 0x01)) pattern |= 1;    // a
        if (Bit(frame, second, 0x01)) pattern |= 2;   // b
        if (Bit(frame, second, 0x04)) pattern |= 4;   // c
        if (Bit(frame, second, 0x08)) pattern |= 8;   // d
        if (Bit(frame, first, 0x04)) pattern |= 16;   // e
        if (Bit(frame, first, 0x02)) pattern |= 32;   // f
        if (Bit(frame, second, 0x02)) pattern |= 64;  // g
        return Vc8x0Digit(pattern);
    };
    std::string number(1, digit(1));
    // In the first digit's byte the bit 0x08 is the minus sign; in the first bytes of the later
    // digits the same bit is a point.
    if (Bit(frame, 1, 0x08)) number.insert(number.begin(), '-');
    for (std::size_t d = 2; d <= 4; ++d) {
        // The point goes in front of the digit whose byte carries it: bit 0x08 of byte 5 puts it
        // before the third digit, as in 12.34.
        if (Bit(frame, 2 * d - 1, 0x08)) number += '.';
        number += digit(2 * d - 1);
    }
    number = FinishNumber(number);

    std::string prefix;
    const struct {
        std::size_t byte;
        uint8_t mask;
        const char* text;
    } prefixes[] = {{9, 0x08, "u"}, {10, 0x08, "m"}, {9, 0x02, "K"}, {10, 0x02, "M"}, {9, 0x04, "n"}},
      units[] = {{12, 0x08, "A"}, {12, 0x04, "V"}, {12, 0x02, "Hz"}, {11, 0x04, "Ohm"}, {11, 0x08, "F"}};
    // If several prefix bits are set, the last match in table order wins, while the unit loop
    // below appends every match.
    for (const auto& p : prefixes) {
        if (Bit(frame, p.byte, p.mask)) prefix = p.text;
    }
    std::string unit = prefix;
    for (const auto& u : units) {
        if (Bit(frame, u.byte, u.mask)) unit += u.text;
    }
    // Percent and then temperature replace the text built so far, prefix included, so these two
    // tests must follow the loops.
    if (Bit(frame, 10, 0x04)) unit = std::string("%");
    // The literal is split because C is a hexadecimal digit and would otherwise become part of the
    // escape.
    if (temperature) unit = std::string("\xB0" "C");

    out.Value = NumberValue(number, unit);
    out.Display = number + " " + unit;
    if (!temperature) {
        // AC and DC are put in front after the value has been computed, so they never reach the
        // number parser. With both bits set the text begins with "DC AC ".
        if (Bit(frame, 0, 0x08)) out.Display.insert(0, "AC ");
        if (Bit(frame, 0, 0x04)) out.Display.insert(0, "DC ");
    }
    return true;
}

TVC8x0::TVC8x0(int type) {
    if (type == 14) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
}

void TVC8x0::DecodeFrame() {
    TSegmentReading reading;
    // A refused frame returns before the channel or the display is touched.
    if (!DecodeVC8x0Frame(Frame, reading)) return;
    Value(1) = reading.Value;
    Display() = reading.Display;
}

// ------------------------------------------------------------------------------------------ HC 608

THC608::THC608(int type) {
    if (type == 15) SetLine(TBaudRate::___9600, TDataBits::_7, TParity::None, TStopBits::_1);
    // OnRxCount finds the frame ends itself, so the gathering window and the watchdog of the base
    // class are switched off.
    FrameTimerObject().SetEnabled(false);
    WatchdogTimer().SetEnabled(false);
}

// Works on the raw character codes, the second character giving the high half. The pair "53" gives
// 0x33 * 16 + 0x35 = 0x365, of which 0x65 is kept. A single character left at the end is ignored.
std::string THC608::PairsToBytes(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes += static_cast<char>((uint8_t(text[i + 1]) * 16 + uint8_t(text[i])) & 0xFF);
    }
    return bytes;
}

void THC608::OnRxCount() {
    SetDataSeen(true);
    SetFrameReceived(true);
    buffer_ += ReadWaiting(kReadMax);
    // One read may bring several frames or only part of one, so complete frames are taken out in a
    // loop and the rest waits in buffer_ for the next event.
    for (std::size_t end = buffer_.find(']'); end != std::string::npos; end = buffer_.find(']')) {
        // From the second character on, the "]" and the character after it included.
        Frame = PairsToBytes(buffer_.substr(std::min<std::size_t>(1, buffer_.size()), end + 1));
        Decode();
        // The character after the "]" stays in the buffer as the first character of the next
        // frame, where the substr above skips it.
        buffer_.erase(0, end + 1);
    }
    // No "]" is left at this point, so a stream without frame ends would grow the buffer without
    // bound; the newest characters are kept.
    if (buffer_.size() > kMaxWithoutEnd) buffer_.erase(0, buffer_.size() - kMaxWithoutEnd);
}

void THC608::DecodeFrame() {
    // Bits counted from 1, from the least significant bit of byte 0.
    auto bit = [&](int n) { return Bit(Frame, std::size_t(n - 1) / 8, uint8_t(1u << ((n - 1) % 8))); };
    // Collects the seven segments of the digit that starts at bit s. For s = 45 segment a is bit
    // 45, b is bit 49 and c is bit 51; with just b and c lit the pattern is 0x06, a 1.
    auto digit = [&](int s) {
        int pattern = 0;
        const int offsets[7] = {0, 4, 6, 3, 2, 1, 5};  // a b c d e f g
        for (int k = 0; k < 7; ++k) {
            if (bit(s + offsets[k])) pattern |= 1 << k;
        }
        return Hc608Digit(pattern);
    };
    const int starts[5] = {45, 53, 61, 89, 97};
    // The point bit follows the seven segment bits of its digit: 45 + 7 = 52, 53 + 7 = 60, 61 + 7
    // = 68 and 89 + 7 = 96. The fifth digit has none.
    const int points[4] = {52, 60, 68, 96};
    std::string number;
    if (bit(43)) number += '-';
    int pointIndex = 0;
    for (int d = 0; d < 5; ++d) {
        number += digit(starts[d]);
        if (d < 4 && bit(points[d])) {
            number += '.';
            pointIndex = d + 1;
        }
    }
    number = FinishNumber(number);
    // pointIndex_ starts at 0, so a first frame that shows a point is skipped too, while one
    // without a point is used at once. The new position is stored before returning, so the next
    // frame with the same point passes.
    if (pointIndex != pointIndex_) {
        pointIndex_ = pointIndex;  // the frame after a range change is skipped
        return;
    }
    std::string prefix;
    const std::pair<int, const char*> prefixes[] = {{118, "u"}, {119, "m"}, {113, "K"}, {117, "M"}, {120, "n"}};
    // The last prefix bit found wins; unit bits are appended one after another.
    for (const auto& [n, text] : prefixes) {
        if (bit(n)) prefix = text;
    }
    std::string unit = prefix;
    const std::pair<int, const char*> units[] = {{111, "A"}, {114, "V"},  {106, "Hz"},        {110, "Ohm"},
                                                 {112, "F"}, {115, "S"}, {116, "\xB0" "C"}, {107, "\xB0" "F"}};
    for (const auto& [n, text] : units) {
        if (bit(n)) unit += text;
    }
    Value(1) = NumberValue(number, unit);
    Display() = number + " " + unit;
}

// ------------------------------------------------------------------------------------------ DT 4000 ZC, VA18B

bool DecodeDT4000Frame(const std::string& frame, bool temperatureUnit, TSegmentReading& out) {
    // Shorter frames are refused; longer ones are decoded from their first 14 bytes.
    if (frame.size() < 14) return false;
    // Bytes counted from 1 here.
    auto byte = [&](int k) { return Byte(frame, std::size_t(k - 1)); };
    auto bit = [&](int k, int n) { return (byte(k) >> n) & 1; };
    // Digit i takes its code from the low four bits of byte 2i + 1 and the low three bits of byte
    // 2i. For the first digit, 1011 in byte 3 and 101 in byte 2 give 11 * 8 + 5 = 93, a 2. Codes
    // not listed, a dark digit among them, count as 0.
    auto digit = [&](int i) {
        const int code = ((byte(2 * i + 1) & 0x0F) << 3) | (byte(2 * i) & 0x07);
        switch (code) {
            case 40: return 1;
            case 41: return 7;
            case 58: return 4;
            case 93: return 2;
            case 115: return 5;
            case 119: return 6;
            case 121: return 3;
            case 123: return 9;
            case 127: return 8;
            default: return 0;
        }
    };
    const int n = 1000 * digit(1) + 100 * digit(2) + 10 * digit(3) + digit(4);
    double reading = n;
    // Bit 3 of the digit bytes 4, 6 and 8 is a point, tested from the left, and the first one
    // found decides. The digits 1234 with the bit in byte 6 give 1234 / 100 = 12.34.
    if (bit(4, 3)) {
        reading = n / 1000.0;
    } else if (bit(6, 3)) {
        reading = n / 100.0;
    } else if (bit(8, 3)) {
        reading = n / 10.0;
    }
    // In byte 2, ahead of the first digit, bit 3 is the sign.
    if (bit(2, 3)) reading = -reading;
    double factor = 1.0;
    std::string prefix;
    const struct {
        int byte, bit;
        double factor;
        const char* text;
    } prefixes[] = {{11, 1, 1e6, "M"}, {10, 1, 1e3, "K"}, {11, 3, 1e-3, "m"}, {10, 3, 1e-6, "u"}, {10, 2, 1e-9, "n"}};
    for (const auto& p : prefixes) {
        if (bit(p.byte, p.bit)) {
            factor = p.factor;
            prefix = p.text;
        }
    }
    std::string unit = prefix;
    const struct {
        int byte, bit;
        const char* text;
    } units[] = {{12, 2, "Ohm"}, {12, 3, "F"}, {13, 1, "Hz"}, {13, 2, "V"}, {13, 3, "A"}, {14, 1, "hFE"}};
    for (const auto& u : units) {
        if (bit(u.byte, u.bit)) unit += u.text;
    }
    // The caller decides whether this bit counts: the DT 4000 ZC passes true, the VA18B false.
    if (temperatureUnit && bit(14, 2)) unit += "\xB0" "C";
    // Value is scaled to the base unit while Display keeps the number as shown: 12.34 with prefix
    // m is stored as 0.01234.
    out.Value = reading * factor;
    const double magnitude = std::fabs(reading);
    // Digits before the point; magnitudes below 1 are handled apart because log10(0) has no finite
    // value. A four-digit reading has at most 4, so the clamp below gives three decimals.
    const int whole = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    out.Display = FormatWithThousands(reading, std::clamp(12 - whole, 0, 3)) + " " + unit;
    return true;
}

namespace {

// Drops leading bytes that cannot start a frame (the first byte lies in 0x10..0x1F).
void DropToFrameStart(std::string& frame) {
    while (frame.size() >= 2 && (uint8_t(frame[0]) < 0x10 || uint8_t(frame[0]) > 0x1F)) frame.erase(0, 1);
}

}  // namespace

TDT_4000ZC::TDT_4000ZC(int type) {
    if (type == 20) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
    WatchdogTimer().SetInterval(kWatchdogMs);
}

void TDT_4000ZC::SyncFrame() { DropToFrameStart(Frame); }

void TDT_4000ZC::OnRxCount() {
    ReadAllWaiting();
    // Aligning before the length test matters: stray leading bytes would otherwise count towards
    // the 14 and shift the digits.
    SyncFrame();
    // A shorter frame stays in Frame and is completed by later events.
    if (Frame.size() > 13) {
        SetDataSeen(true);
        SetFrameReceived(true);
        Decode();
        Frame.clear();  // a second frame received with it goes too
    }
}

void TDT_4000ZC::DecodeFrame() {
    TSegmentReading reading;
    if (!DecodeDT4000Frame(Frame, true, reading)) return;
    Value(1) = reading.Value;
    Display() = reading.Display;
}

TVA18B::TVA18B(int type) {
    if (type == 24) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
    // This meter is polled: without the receive event, the watchdog timer becomes the poll clock,
    // and Watchdog calls PollFrames at each tick.
    DisconnectRxEvent();
    WatchdogTimer().SetInterval(kPollMs);
}

void TVA18B::SyncFrame() { DropToFrameStart(Frame); }

void TVA18B::DecodeFrame() {
    TSegmentReading reading;
    if (!DecodeDT4000Frame(Frame, false, reading)) return;
    Value(1) = reading.Value;
    Display() = reading.Display;
}

// ------------------------------------------------------------------------------------------ MS-1280

namespace {

// Builds the text from right to left out of four packed digits, with the point chosen by the low
// half of flags. For high 0x12, low 0x34 and flags 0x14 it grows as 4, 34, .34, 2.34, 12.34 and
// ends as -12.34. A low half other than 2, 4 or 8 gives no point.
std::string PackedNumber(uint8_t high, uint8_t low, uint8_t flags) {
    const int points = flags & 0x0F;
    std::string text(1, char('0' + (low & 0x0F)));
    if (points == 2) text.insert(text.begin(), '.');
    text.insert(text.begin(), char('0' + (low >> 4)));
    if (points == 4) text.insert(text.begin(), '.');
    text.insert(text.begin(), char('0' + (high & 0x0F)));
    if (points == 8) text.insert(text.begin(), '.');
    text.insert(text.begin(), char('0' + (high >> 4)));
    if (flags & 0x10) text.insert(text.begin(), '-');
    return text;
}

void Ms1280Units(uint8_t code, const char*& main, const char*& second) {
    // Preset because the caller hands in uninitialised pointers, and code 0xE1 and the default
    // case leave one or both of them unassigned.
    main = "";
    second = "";
    switch (code) {
        case 0x00: main = "mV"; second = "mV"; break;
        case 0x01: main = "V"; second = "V"; break;
        case 0x11: main = "V"; second = "KHz"; break;
        case 0x20: main = "Ohm"; second = "Ohm"; break;
        case 0x21: main = "KOhm"; second = "KOhm"; break;
        case 0x22: main = "MOhm"; second = "MOhm"; break;
        case 0x30: main = "uA"; second = "uA"; break;
        case 0x41: main = "mA"; second = "mA"; break;
        case 0x60: main = "uA"; second = "KHz"; break;
        case 0x71: main = "mA"; second = "KHz"; break;
        case 0x90:
        case 0x91: main = "MHz"; second = "V"; break;
        case 0x92:
        case 0x93:
        case 0x94: main = "KHz"; second = "V"; break;
        case 0xA0: main = "nF"; second = "nF"; break;
        case 0xB0: main = "Hz"; second = "V"; break;
        case 0xE1: main = "mV"; break;
        case 0xE3: main = "\xB0" "C"; second = "\xB0" "F"; break;
        default: break;
    }
}

const char* FixedText(uint8_t code) {
    switch (code) {
        case 0x11: return "1";
        case 0x22: return "5";
        case 0x33: return "10";
        case 0x44: return "50";
        case 0x55: return "60";
        case 0x66: return "100";
        case 0x77: return "400";
        case 0x88: return "500";
        case 0x99: return "1000";
        case 0xAA: return "2000";
        case 0xBB: return "4000";
        case 0xCC: return "5000";
        case 0xDD: return "10000";
        default: return "";
    }
}

}  // namespace

TMetexMS1280::TMetexMS1280(int type) {
    if (type == 23) SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
    FrameTimerObject().SetInterval(200);
    SetKanalAnz(3);
    NameOverrangeChannel();
}

void TMetexMS1280::OnRxCount() {
    SetDataSeen(true);
    // Later bytes find the timer running and leave it alone, so the window is counted from the
    // first byte.
    if (!FrameTimerObject().Enabled()) FrameTimerObject().SetEnabled(true);
}

void TMetexMS1280::DecodeFrame() {
    // Empties Frame on every way out, early returns included, so leftovers are never joined to the
    // next frame.
    struct Clear {
        std::string& frame;
        ~Clear() { frame.clear(); }
    } clear{Frame};
    if (Frame.size() > kFrame) {
        // Too many bytes mean the frame boundaries are lost; the waiting input is discarded so
        // that gathering starts afresh.
        Comm().PurgeIn();
        Display() = "----";
        SetDataSeen(false);
        return;
    }
    if (Frame.size() != kFrame) return;
    const auto b = [&](std::size_t i) { return uint8_t(Frame[i]); };
    const char* mainUnit;
    const char* secondUnit;
    Ms1280Units(b(1), mainUnit, secondUnit);
    std::string number;
    if (b(2) & 0x20) {
        number = "O.L";
    } else if ((b(1) & 0xB0) == 0xB0) {
        // With the bits of 0xB0 all set in the function code, byte 4 is a code for a fixed number
        // instead of two digits: function 0xB0 with 0x33 reads 10 Hz.
        number = FixedText(b(4));
    } else {
        number = PackedNumber(b(3), b(4), b(2));
    }
    const bool over = number.find("O.L") != std::string::npos;
    Value(3) = over ? 5.0 : 0.0;
    // On over-range the channel keeps its last value and the flag in channel 3 tells the
    // difference.
    if (!over) Value(1) = NumberValue(number, mainUnit);
    Display() = number + " " + mainUnit;
    // The second reading has its own flags in byte 5; its over-range leaves channel 2 unchanged
    // and does not show in channel 3.
    const std::string second = (b(5) & 0x20) ? std::string("O.L") : PackedNumber(b(6), b(7), b(5));
    if (second.find("O.L") == std::string::npos) Value(2) = NumberValue(second, secondUnit);
}

}  // namespace nemrix
