/*
 * Decodes environmental and pressure meters that send their readings as text in fixed columns. The
 * base reception fills Frame, and each DecodeFrame cuts out its columns, strips or checks the
 * digits and writes the channels, some also the display text. Checks happen step by step, so a
 * frame that fails midway may already have updated some channels while the others keep their
 * earlier values.
 */
#include "hardware/meters/Mm_Sensors.h"

#include <cmath>
#include <cstdio>

namespace nemrix {

namespace {

// A decimal integer (digits only, blanks around it allowed); false when it is none.
bool DecimalInteger(const std::string& text, long long& value) {
    const std::string trimmed = TMeterChannels::TrimText(text);
    // At most 15 digits are accepted, so the sum below cannot overflow a long long. Signs and
    // points are refused.
    if (trimmed.empty() || trimmed.size() > 15 || trimmed.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = 0;
    for (char c : trimmed) value = value * 10 + (c - '0');
    return true;
}

}  // namespace

// Looks at no more than the first eight characters.
double TSensorMeter::NumberOf(const std::string& text) { return MeterTextValue(text.substr(0, 8)); }

// ------------------------------------------------------------------------------------------ anemometer

TAnemometer8903::TAnemometer8903(int type) {
    if (type == 9) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
    SetKanalAnz(2);
    WatchdogTimer().SetInterval(3000);
}

void TAnemometer8903::DecodeFrame() {
    Value(1) = NumberOf(ExtractNumber(Chars(Frame, 9, 16)));
    const std::string prefix = Chars(Frame, 7, 7);
    double value = NumberOf(ExtractNumber(Chars(Frame, 1, 7)));
    // Column 7 is read as a prefix letter; a blank there leaves the value unscaled.
    if (!prefix.empty() && prefix != " ") value *= static_cast<double>(PrefixFactor(prefix));
    Value(2) = value;
}

// ------------------------------------------------------------------------------------------ hygrometer

THygrometer8711::THygrometer8711(int type) {
    if (type == 10) SetLine(TBaudRate::___1200, TDataBits::_7, TParity::None, TStopBits::_1);
    SetKanalAnz(2);
    FrameTimerObject().SetInterval(300);
    WatchdogTimer().SetInterval(3000);
}

void THygrometer8711::DecodeFrame() {
    const std::string humidity = Chars(Frame, 8, 15);
    const std::size_t percent = humidity.find('%');
    if (percent == std::string::npos) return;
    // percent counts from 0 but Chars counts from 1, so passing it as the end stops just before
    // the sign: a "%" in the seventh character has index 6, and characters 2 to 6 are taken.
    Value(1) = NumberOf(TrimText(Chars(humidity, 2, percent)));
    const std::string temperature = Chars(Frame, 1, 9);
    std::size_t mark = temperature.find('C');
    if (mark == std::string::npos) mark = temperature.find('F');
    // The humidity has been stored by now; without a C or F only the temperature stays as it was.
    if (mark == std::string::npos) return;
    Value(2) = NumberOf(TrimText(Chars(temperature, 2, mark)));
}

// ------------------------------------------------------------------------------------------ thermometer

TThermometer8851::TThermometer8851(int type) {
    if (type == 16 || type == 18) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
    SetKanalAnz(type == 18 ? 2 : 1);
}

void TThermometer8851::DecodeFrame() {
    const std::string parts[2] = {Chars(Frame, 1, 9), Chars(Frame, 10, 23)};
    for (int i = 0; i < KanalAnz() && i < 2; ++i) {
        const std::string& part = parts[i];
        // Text without a temperature unit ends the decoding; if it is the second part, channel 1
        // already holds its new value.
        if (part.find('C') == std::string::npos && part.find('F') == std::string::npos) return;
        Value(i + 1) = NumberOf(ExtractNumber(part));
    }
}

// ------------------------------------------------------------------------------------------ manometer 82xxx

TManometer82xxx::TManometer82xxx(int type) {
    if (type == 17) SetLine(TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1);
}

void TManometer82xxx::DecodeFrame() { Value(1) = NumberOf(ExtractNumber(Frame)); }

// ------------------------------------------------------------------------------------------ LX 1108

TLX1108::TLX1108(int type) {
    if (type == 22) {
        SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
        Comm().SetBisteGDM(false);
        Comm().SetReadBufferSize(2048);
        Comm().SetWriteBufferSize(2048);
    }
    SetKanalAnz(4);
    NameChannel(2, "Overrange", "O");
    NameChannel(3, "Underrange", "U");
    NameChannel(4, "Lux/Fc", "Lux");
}

void TLX1108::DecodeFrame() {
    if (Frame.size() != 16) return;
    std::string number = Chars(Frame, 12, 15);
    // A marker character in the digit columns signals underrange. The digits become "0000", so the
    // number still parses, and the overrange test below can no longer match: the two flags are
    // never both 5.0.
    if (number.find('\x19') != std::string::npos) {
        Value(3) = 5.0;
        number = "0000";
    } else {
        Value(3) = 0.0;
    }
    if (number.find('\x18') != std::string::npos) {
        number = "0000";
        Value(2) = 5.0;
    } else {
        Value(2) = 0.0;
    }
    long long n = 0;
    // Must precede the switch, which puts a point into number that this parser would refuse. On
    // failure the two range flags are already updated.
    if (!DecimalInteger(number, n)) return;
    const bool lux = Frame[4] == '5';
    Value(4) = lux ? 5.0 : 0.0;
    const char* unit = lux ? " Lux" : " Fc";
    double factor = 0.0;
    bool ranged = true;
    // The range code scales the value and edits the text alike. With "1234" and code 2 the value
    // is 1234 * 0.01 = 12.34 and the text "12.34"; with code 7 both read 12340. The insert
    // positions rely on number having four characters.
    switch (Frame[6]) {
        case '0': factor = 1.0; break;
        case '1': factor = 0.1; number.insert(3, 1, '.'); break;
        case '2': factor = 0.01; number.insert(2, 1, '.'); break;
        case '3': factor = 0.001; number.insert(1, 1, '.'); break;
        case '7': factor = 10.0; number += "0"; break;
        case '8': factor = 100.0; number += "00"; break;
        default: ranged = false; break;
    }
    // An unknown range code leaves channel 1 alone, though the bare digits are still displayed.
    if (ranged) Value(1) = static_cast<double>(n) * factor;
    Display() = number + unit;
}

// ------------------------------------------------------------------------------------------ manometer 910

TManometer910::TManometer910(int type) {
    if (type == 34) SetLine(TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
    SetKanalAnz(2);
}

void TManometer910::DecodeFrame() {
    // Clears Frame on every return, so a short or refused frame is not carried into the next one.
    struct Clear {
        std::string& frame;
        ~Clear() { frame.clear(); }
    } clear{Frame};
    if (Frame.size() <= 15) return;
    const std::string text = Frame.substr(0, 16);
    long long code = 0, decimals = 0;
    if (!DecimalInteger(Chars(text, 4, 5), code) || !DecimalInteger(Chars(text, 7, 7), decimals)) return;
    std::string number = Chars(text, 8, 15);
    // Counts the decimals from the right of the eight digit columns: "00012345" with 2 decimals
    // gets its point at index 6 and becomes "000123.45".
    if (decimals > 0 && decimals <= 8) number.insert(std::size_t(8 - decimals), 1, '.');
    // The factors convert to pascal, so 2.5 mbar gives 2.5 * 100 = 250 in channel 1, while channel
    // 2 keeps 2.5 in the meter's own unit.
    const struct {
        int code;
        const char* unit;
        double factor;
    } kUnits[] = {
        {23, "psi", 6894.757293178},      {25, "inch(H2O)", 249.08891},   {26, "Atm", 101325.0},
        {77, "Kg/cm\xB2", 98066.5},       {78, "mm(Hg)", 133.3223684211}, {79, "m(H2O)", 9806.65},
        {80, "inch(Hg)", 3386.388157896448}, {86, "mbar", 100.0},
    };
    const auto* entry = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const auto& u) { return u.code == code; });
    if (entry == std::end(kUnits)) {
        Display() = "??";
        return;
    }
    const std::string plain = TrimText(number);
    // Blanks around the digits are fine, but any other character leaves both channels and the
    // display unchanged.
    if (plain.empty() || plain.find_first_not_of("0123456789.") != std::string::npos) return;
    double value = MeterTextValue(plain);
    // The sign has a column of its own, the sixth, and is applied before both channels are
    // written.
    if (text[5] == '1') value = -value;
    Value(1) = value * entry->factor;
    Value(2) = value;
    const double magnitude = std::fabs(value);
    // Zero and fractions count as one digit, which keeps log10 away from 0. Eight digit columns
    // allow at most 8 whole digits, so three decimals are printed.
    const int whole = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(12 - whole, 0, 3), value);
    Display() = std::string(buffer) + " " + entry->unit;
}

}  // namespace nemrix
