/*
 * Turns the text frames of seven families of serial meters into channel values and a display line.
 * Each constructor sets the line for the type numbers it knows and leaves it alone for others.
 * TGDM70x and TVC6x5 gather their frames here; the rest leave that to the base class. DecodeFrame
 * cuts number and unit out of columns, words or coded bytes and scales the number by the unit's
 * prefix, a table or a power of ten. A refused frame leaves channel 1 at its last value.
 */
#include "hardware/meters/Mm_TextMeters.h"

#include <cctype>
#include <cmath>

#include "hardware/framework/WindowTimer.h"

namespace nemrix {

namespace {

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------------------- VC 6x0

TVC6x0::TVC6x0(int type) {
    if (type == 7) SetLine(TBaudRate::___4800, TDataBits::_7, TParity::None, TStopBits::_2);
}

// The length must be exactly 14 characters per channel, so a cut frame is refused before its
// columns can shift. Each block fills the channel of its own number.
void TVC6x0::DecodeFrame() {
    const int blocks = KanalAnz();
    if (blocks < 1 || Frame.size() != std::size_t(blocks) * kBlock) return;
    long double factor = 1.0L;
    for (int i = 1; i <= blocks; ++i) {
        const std::string block = Frame.substr(std::size_t(i - 1) * kBlock, kBlock);
        std::string display = Frame.substr(0, kBlock);
        std::string unit = TrimText(Chars(block, 10, 13));
        const std::string number = TrimText(Chars(block, 3, 9));
        const std::string mode = TrimText(Chars(block, 1, 2));
        // Renaming the unit raises the value by 1000 through PrefixFactor. The k overwrites the
        // character before "Hz", so the display keeps its length; hz > 0 keeps hz - 1 inside the
        // text.
        if (unit == "Hz" && mode != "FG") {
            unit = "kHz";
            const std::size_t hz = display.find("Hz");
            if (hz != std::string::npos && hz > 0) display[hz - 1] = 'k';
        }
        Display() = display;
        // A block with an empty unit keeps the factor of the block before it, or 1 if it is the
        // first.
        if (!unit.empty()) factor = PrefixFactor(unit);
        Value(i) = static_cast<double>(MeterTextValue(number) * factor);
    }
}

// ---------------------------------------------------------------------------------------- Protek 506

TPR506::TPR506(int type) {
    if (type == 2) SetLine(TBaudRate::___1200, TDataBits::_7, TParity::None, TStopBits::_2);
    SetKanalAnz(2);
    NameOverrangeChannel();
}

// Drops the first word, takes the second as number and the last as unit. "DC 12.34 mV" gives rest
// "12.34 mV", number "12.34" and unit "mV"; the display reads " 12.34 mV".
void TPR506::DecodeFrame() {
    if (Frame.size() <= 5) return;
    std::string rest = Frame;
    const std::size_t first = rest.find(' ');
    if (first != std::string::npos) rest.erase(0, first + 1);
    const std::size_t next = rest.find(' ');
    std::string number = (next == std::string::npos ? rest : rest.substr(0, next)).substr(0, 8);
    rest.erase(0, next == std::string::npos ? rest.size() : next + 1);
    std::string unit = rest;
    const std::size_t lastSolid = rest.find_last_not_of(' ');
    if (lastSolid != std::string::npos && lastSolid > 0) {
        const std::size_t blank = rest.rfind(' ', lastSolid - 1);
        if (blank != std::string::npos) unit = rest.substr(blank + 1);
    }
    if (number.empty() || number[0] != '-') number = (" " + number).substr(0, 8);
    std::string display = number + " " + unit;
    ReplaceFirst(display, "^", std::string(1, kDegree));
    const std::size_t ohm = display.find("ohm");
    if (ohm != std::string::npos) display[ohm] = 'O';
    Display() = display;
    // An overload sets channel 2 to 5 and leaves channel 1 at its last reading; the next normal
    // frame puts channel 2 back to 0.
    if (Contains(display, "OL") || Contains(display, "O.L")) {
        Value(2) = 5.0;
    } else {
        Value(2) = 0.0;
        Value(1) = static_cast<double>(MeterTextValue(number) * PrefixFactor(unit));
    }
}

// ---------------------------------------------------------------------------------------- GDM 70x

TGDM70x::TGDM70x(int type) {
    if (type == 3 || type == 19) {
        SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
        Comm().SetBisteGDM(type == 3);
        Comm().SetMultimeter(type == 19);
        Comm().SetReadBufferSize(2048);
        Comm().SetWriteBufferSize(2048);
    }
    // Watchdog reads the port itself; with the receive event still on, two readers would share the
    // bytes of one frame.
    DisconnectRxEvent();
    SetKanalAnz(2);
    WatchdogTimer().SetInterval(10);
}

// Decodes the newest complete frame, the text between the last two STX bytes; older ones in the
// same chunk are passed over. With buffer_ as STX AAA STX BB, b is 4 and c is 0, Frame becomes AAA
// and STX BB stays. A frame therefore waits for the STX of the next one.
void TGDM70x::Watchdog() {
    // At 10 ms a tick the data mark falls after 100 ticks without bytes, about one second. Holding
    // idle_ at 100 keeps the counter from growing without end.
    if (++idle_ > kIdleTicks) {
        idle_ = kIdleTicks + 1;
        SetDataSeen(false);
    }
    if (Comm().InQueCount() <= 0) return;
    idle_ = 0;
    const std::string chunk = ReadWaiting(kReadMax);
    buffer_ += std::string(chunk.c_str());  // up to the first zero byte
    const std::size_t b = buffer_.rfind(kStx);
    if (b == std::string::npos) {
        if (buffer_.size() > kMaxWithoutStx) buffer_.erase(0, buffer_.size() - kMaxWithoutStx);
        return;
    }
    if (b > 0) {
        const std::size_t c = buffer_.rfind(kStx, b - 1);
        if (c != std::string::npos) {
            Frame = buffer_.substr(c + 1, b - c - 1);
            Decode();
            SetDataSeen(true);
        }
    }
    buffer_.erase(0, b);  // nothing before the last STX can become a frame
}

void TGDM70x::DecodeFrame() {
    const std::string number = TrimText(Chars(Frame, 3, 8));
    const std::string unit = TrimText(Chars(Frame, 9, 12));
    Value(1) = static_cast<double>(MeterTextValue(number) * PrefixFactor(unit));
    std::string display = number + " " + unit;
    const std::size_t ohm = display.find("OHM");
    if (ohm != std::string::npos) display.replace(ohm + 1, 2, "hm");
    Display() = display;
    Value(2) = static_cast<double>(MeterTextValue(TrimText(Chars(Frame, 15, 20))) *
                                   PrefixFactor(TrimText(Chars(Frame, 21, 24))));
}

// ---------------------------------------------------------------------------------------- VC 350

TVC350::TVC350(int type) : type_(type) {
    if (type == 6 || type == 8) SetLine(TBaudRate::___1200, TDataBits::_8, TParity::None, TStopBits::_1);
    SetKanalAnz(2);
    NameOverrangeChannel();
    WatchdogTimer().SetInterval(kWatchdogMs);
}

void TVC350::SendRequest() {
    WatchdogTimer().SetInterval(kWatchdogMs);  // no change once set: safe from the timer thread
    Send(type_ == 8 ? std::string("\xE0\x0D", 2) : std::string("\xE0\xFF", 2));
}

// The overload test comes first, and channel 1 then keeps its value. Channel 2 is cleared before
// the column check, so even a frame refused there ends an overload.
void TVC350::DecodeFrame() {
    if (Contains(Frame, "OL") || Contains(Frame, "O.L")) {
        Value(2) = 5.0;
        return;
    }
    Value(2) = 0.0;
    if (Frame.size() <= 11 || (Frame[10] != ' ' && Frame[10] != 'z')) return;
    std::string display = Chars(Frame, 1, 11);
    ReplaceTailFrom(display, '\xEA', "Ohm");
    for (char& c : display) {
        if (c == '\xF8') c = kDegree;
    }
    Display() = display;
    const std::string number = TrimText(Chars(Frame, 1, 8));
    const std::string unit = TrimText(Chars(Frame, 9, 11));
    const bool numberOk = !number.empty() && number.find_first_not_of("-.0123456789") == std::string::npos;
    bool unitOk = true;
    for (char c : unit) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && c != ' ' && c != '\xEA' && c != '\xF8') unitOk = false;
    }
    if (numberOk && unitOk) Value(1) = static_cast<double>(MeterTextValue(number) * PrefixFactor(unit));
}

// ---------------------------------------------------------------------------------------- VC 6x5

TVC6x5::TVC6x5(int type) {
    if (type == 13) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
}

void TVC6x5::OnRxCount() {
    const std::string chunk = ReadWaiting(kChunk);
    Frame += std::string(chunk.c_str());
    if (Frame.find('\n') != std::string::npos) {
        SetDataSeen(true);
        SetFrameReceived(true);
        Decode();
        Frame.clear();
    } else if (Frame.size() > kMaxLine) {
        Frame.clear();
    }
}

// The line may have at most 14 characters before its CR. The last digit splits it: in "DC+12.34mV"
// j is 7, the unit is "mV" and characters 3 to 8 give "+12.34", read as " 12.34". A line without
// digits updates the display but not channel 1.
void TVC6x5::DecodeFrame() {
    const std::size_t cr = Frame.find('\r');
    if (cr == std::string::npos || cr == 0 || cr + 1 > 15) return;
    const std::string line = Frame.substr(0, cr);
    std::string display = line;
    ReplaceTailFrom(display, '\xEA', "Ohm");
    for (char& c : display) {
        if (c == '\xF8') c = kDegree;
    }
    Display() = display;
    std::size_t j = std::string::npos;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (IsDigit(line[k])) j = k;
    }
    if (j == std::string::npos) return;
    const std::string unit = TrimText(line.substr(j + 1));
    std::string number;
    for (char c : Chars(line, 3, j + 1)) {
        if (c != ' ') number += c;
    }
    ReplaceFirst(number, "+", " ");
    Value(1) = static_cast<double>(MeterTextValue(number) * PrefixFactor(unit));
}

// ---------------------------------------------------------------------------------------- DPM 8xx

TDPM8xx::TDPM8xx(int type) {
    if (type == 25) SetLine(TBaudRate::___2400, TDataBits::_7, TParity::Odd, TStopBits::_1);
    DisconnectRxEvent();
    WatchdogTimer().SetInterval(kPollMs);
}

void TDPM8xx::DecodeFrame() {
    // CR and LF at bytes 9 and 10 show that the 11 bytes are in step. If not, the waiting input is
    // thrown away too, so that gathering starts afresh.
    if (Frame.size() < kFrame || Frame[9] != '\r' || Frame[10] != '\n') {
        Comm().PurgeIn();
        Frame.clear();
        return;
    }
    const std::string number = Frame.substr(1, 4);
    const bool negative = (uint8_t(Frame[6]) & 0x04) != 0;
    const double value = MeterTextValue(number) * (negative ? -1.0 : 1.0);
    struct Row {
        char code;
        const char* unit;
        double factors[7];
    };
    // Frame[5] picks the row and the digit in Frame[0] the factor. With ';', range '1' and digits
    // 1234 the value is 1234 * 0.001 = 1.234 V.
    static const Row kRows[] = {
        {'9', "mA", {1e-5, 1e-4, 0.001, 0.01, 0.1, 1, 10}},
        {';', "V", {1e-4, 0.001, 0.01, 0.1, 1, 10, 100}},
        {'=', "mA", {1e-7, 1e-6, 1e-5, 1e-4, 0.001, 0.01, 1}},
        {'?', "A", {0.01, 0.1, 1, 10, 100, 1000, 100000}},
    };
    double factor = 1.0;
    std::string unit;
    for (const Row& row : kRows) {
        if (row.code != Frame[5]) continue;
        unit = row.unit;
        const int range = Frame[0] - '0';
        if (range >= 0 && range <= 6) factor = row.factors[range];
    }
    Value(1) = value * factor;
    Display() = (negative ? "-" : " ") + number + " " + unit;
}

// ---------------------------------------------------------------------------------------- Benning MM10

TBenningMM10::TBenningMM10(int type) {
    if (type == 26) SetLine(TBaudRate::__19200, TDataBits::_8, TParity::None, TStopBits::_1);
    DisconnectRxEvent();
    WatchdogTimer().SetInterval(kPollMs);
}

void TBenningMM10::DecodeFrame() {
    if (Frame.size() < kFrame) return;
    const std::string digits = Frame.substr(1, 4);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return;
    int n = std::stoi(digits);
    if (uint8_t(Frame[6]) & 0x04) n = -n;
    const int d = uint8_t(Frame[0]) & 0x0F;
    std::string unit;
    double factor = 0.0;
    bool known = true;
    // The factor turns the four-digit count into the base unit; apart from '1', where it is fixed,
    // it grows with the range d. For '2' and d = 2 it is 1e6 / 10^4 = 100, so 1234 gives 123400 Hz
    // or 123.4 kHz; d = 3 gives 1.234 MHz.
    switch (Frame[5]) {
        case '0': unit = "A"; factor = 0.01 / std::pow(10.0, 1 - d); break;
        case '1': unit = "V"; factor = 0.001; break;
        case '2': unit = d >= 3 && d <= 5 ? "MHz" : "kHz"; factor = 1e6 / std::pow(10.0, 6 - d); break;
        case '3':
            unit = d >= 1 && d <= 3 ? "KOhm" : (d == 4 || d == 5) ? "MOhm" : "Ohm";
            factor = 10000.0 / std::pow(10.0, 5 - d);
            break;
        case '5': unit = "Cont"; known = false; break;
        case '6':
            // The literal is split because F is a hex digit and would be read as part of the \xB5
            // escape.
            unit = std::string(d >= 3 && d <= 5 ? "\xB5" "F" : d == 6 ? "mF" : "nF");
            factor = 1e-5 / std::pow(10.0, 7 - d);
            break;
        case ';':
            unit = d == 4 ? "mV" : "V";
            factor = 1.0 / std::pow(10.0, 3 - d);
            // Range 4 is in millivolts: the factor 10 becomes 0.0001, so 1234 counts give 0.1234 V
            // or 123.4 mV.
            if (d == 4) factor /= 100000.0;
            break;
        case '=': unit = "\xB5" "A"; factor = 1e-6 / std::pow(10.0, 1 - d); break;
        default: unit = "??"; known = false; break;
    }
    if (!known) {
        Display() = std::to_string(n) + " " + unit;
        return;
    }
    Value(1) = n * factor;
    const double shown = static_cast<double>(Value(1) / PrefixFactor(unit));
    const double magnitude = std::fabs(shown);
    // Values below 1, zero included, count as one whole digit, which keeps log10 away from 0.
    // Three decimals are shown until the whole part passes nine digits; ten leave two.
    const int wholeDigits = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(12 - wholeDigits, 0, 3);
    Display() = FormatWithThousands(shown, decimals) + " " + unit;
}

}  // namespace nemrix
