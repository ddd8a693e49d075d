/*
 * Asks a frequency counter for its reading over the serial line and spreads each fixed-width reply
 * over five output pins. The driver only installs the port and sets the line parameters; the port
 * does the work, one MachEsJetzt call per step. The flag awaiting_ ties request and parser
 * together: it is set when a request goes out, and Parse clears it on a full-length line, which
 * lets the next request follow. line_ keeps an incomplete reply from one read to the next.
 */
#include "hardware/meters/Io_MXG9810A.h"

#include <cmath>

#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

TMXG9810AStatusPort::TMXG9810AStatusPort() {
    Name = "Status";
    AddInstrumentPins(*this, {
        {"Frequenz", "Frequency", "Fr\xE9quence", "FRQ", 0.0L, 0.0L},
        {"Torzeit", "Gate time", "Gate time", "GT", 0.0L, 10.0L},
        {"Kanal A/B", "Channel A/B", "Canal A/B", "A/B", 0.0L, 5.0L},
        {"Halten", "Hold", "Hold", "HLD", 0.0L, 5.0L},
        {"Abschw\xE4" "cher", "Attenuator", "Att\xE9nuateur", "ATT", 0.0L, 5.0L},
    });
    SetIsInput(true);
}

void TMXG9810AStatusPort::SimStart() {
    TInstrumentPort::SimStart();
    lastRead_ = 0;
    // Dropping the flag and the buffered text discards a reply cut short by the last stop, so a
    // run begins with a fresh request.
    awaiting_ = false;
    line_.Clear();
}

void TMXG9810AStatusPort::MachEsJetzt() {
    if (!HasPort()) return;
    if (!awaiting_) {
        SendText("D");
        awaiting_ = true;
    }
    const uint32_t now = platform::GetClock().TickCount();
    // Unsigned subtraction survives the wrap: a last read at 4294967196 and a present tick of 150
    // give 250, so the read takes place.
    if (static_cast<uint32_t>(now - lastRead_) < kReadIntervalMs) return;
    lastRead_ = now;
    std::vector<std::string> lines;
    line_.Append(ReadWaitingText(), lines);
    for (const std::string& line : lines) Parse(line);
}

void TMXG9810AStatusPort::Parse(const std::string& line) {
    if (!awaiting_ || line.size() != kLineLength || PinCount() < 5) return;
    // Cleared before the mode is checked, so a full-length line of another mode leaves the pins
    // alone but still lets the next request go out.
    awaiting_ = false;
    if (line.compare(17, 3, "FRQ") != 0) return;
    int exponent = 0;
    switch (line[10]) {
        case 'G': exponent = 9; break;
        case 'M': exponent = 6; break;
        case 'K': exponent = 3; break;
        default: break;
    }
    const long double values[] = {
        TextToValue(line.substr(0, 10)) * std::pow(10.0L, exponent),
        TextToValue(line.substr(15, 2)),
        line[13] == 'A' ? TPin::kHigh : TPin::kLow,
        line[20] == 'H' ? TPin::kHigh : TPin::kLow,
        line[21] == 'A' || line[22] == 'B' ? TPin::kHigh : TPin::kLow,
    };
    const int64_t stamp = platform::GetClock().PerformanceCounter();
    for (int i = 0; i < 5; ++i) {
        TPin& pin = PinAt(i);
        pin.SetValue(values[i]);
        pin.TimeStamp = stamp;
    }
}

TVoltcraft_MXG9810A::TVoltcraft_MXG9810A() {
    Name = "Voltcraft MXG-9810A";
    SubPorts.push_back(std::make_unique<TMXG9810AStatusPort>());
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
}

void TVoltcraft_MXG9810A::InitComPort(TCate& comm) {
    TSerialInstrument::InitComPort(comm);
    SetLine(comm, TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
    comm.SetMultimeter(true);
}

}  // namespace nemrix
