/*
 * Runs a serial frequency counter through two ports that share one COM connection. The control
 * port compares its pins with what was last sent, transmits the differences and then asks for a
 * reading. The data port gathers the answer into lines, across steps if need be, and splits them
 * into number and unit. Both ports do nothing while no COM port is assigned.
 */
#include "hardware/modules/IO_BK1856D.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

constexpr uint8_t kCr = 13;

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

std::string BK1856DModeCommand(int mode) {
    static const char* const kCommands[] = {"F0", "F2", "F3", "F4", "F5"};
    // Values outside the table take the nearest end: -1 gives F0 and 9 gives F5.
    return kCommands[std::clamp(mode, 0, 4)];
}

long double BK1856DReading(const std::string& line, std::string& data, std::string& unit) {
    data = line.substr(0, 10);
    // The length test matters because substr throws when its start lies past the end of the text.
    unit = line.size() > 10 ? line.substr(10, 4) : std::string();
    long double value = TextToPinValue(data);
    // Each test stands on its own, in this order; only the kilo test ignores case.
    if (Has(Upper(unit), 'K')) value *= 1000.0L;
    // Case decides here: M is mega and m is milli. The data "0012.34567" with the unit "kHz" has
    // matched the kilo test alone and gives 12345.67.
    if (Has(unit, 'M')) value *= 1e6L;
    if (Has(unit, 'G')) value *= 1e9L;
    if (Has(unit, 'm')) value *= 0.001L;
    if (Has(unit, 'u')) value *= 1e-6L;
    if (Has(unit, 'n')) value *= 1e-9L;
    if (Has(unit, 'p')) value *= 1e-12L;
    return value;
}

// ===================================================================================== control

TBK1856DControlPort::TBK1856DControlPort() {
    Name = "CONTROL";
    // The pins must be added in the order of kGate, kMode, kHold and kRemote, which index them.
    AddPin("GATE", "GT", 0.0L, 3.0L, false);
    AddPin("MODE", "MOD", 0.0L, 2.0L, false);
    AddPin("/HOLD", "/HLD", 0.0L, 5.0L, false);
    AddPin("REMOTE", "RM", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TBK1856DControlPort::Send(const std::string& command) {
    const std::string bytes = command + static_cast<char>(kCr);
    Comm->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    Delay(kCommandWaitMs);
}

int TBK1856DControlPort::Settle(const TPin& pin, int maximum) {
    long double v = pin.GetValue();
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan(v)) v = 0.0L;
    // Clamped before rounding, so that no value is too large to round.
    const int settled = static_cast<int>(std::nearbyint(std::clamp(v, -1.0L, maximum + 1.0L)));
    // The clamp before rounding leaves one unit of room on both sides, which is cut off here. With
    // maximum 4, an input of 7 becomes 5 and then 4.
    return std::clamp(settled, 0, maximum);
}

bool TBK1856DControlPort::SendSetting(TPin& pin, int maximum, bool again, const std::string& prefix) {
    const int value = Settle(pin, maximum);
    if (!again && value == pin.ScratchValue) return false;
    // The pin shows the value really sent, so an input of 7 on MODE reads back as 4.
    pin.SetValue(value);
    pin.ScratchValue = value;
    Send(prefix.empty() ? BK1856DModeCommand(value) : prefix + std::to_string(value));
    return true;
}

void TBK1856DControlPort::MachEsJetzt() {
    if (!Comm || Comm->Port() == NoPort) return;
    try {
        TPin& remote = PinAt(kRemote);
        bool changed = false;
        const bool r = remote.IsHigh();
        // The scratch state holds the level last handled, so a steady REMOTE sends nothing.
        if (r != (remote.ScratchState != 0)) {
            changed = true;
            remote.ScratchState = r ? 1 : 0;
            Send(r ? "R1" : "R0");
        }
        if (r) {
            // The flag is also set when REMOTE falls, but this branch runs only while it is high,
            // so the forced resend follows a rising level.
            SendSetting(PinAt(kMode), 4, changed, "");
            SendSetting(PinAt(kGate), 3, changed, "G");
            TPin& hold = PinAt(kHold);
            const bool h = hold.IsHigh();
            // The level isn't compared while REMOTE is low. A change made in that time is still
            // noticed and sent once REMOTE is high.
            if (h != (hold.ScratchState != 0)) {
                hold.ScratchState = h ? 1 : 0;
                Send(h ? "H0" : "H1");  // the hold input is active low
            }
        }
        // Sent with REMOTE low as well, so readings keep coming outside remote mode.
        Send("D0");
    } catch (const std::exception&) {
        // A serial error ends the step; the next step tries again.
    }
}

// ===================================================================================== data

TBK1856DDataPort::TBK1856DDataPort() {
    Name = "DATA";
    AddPin("VALUE", "V", 0.0L, 5.0L, false);
    AddPin("$DATA", "$D", 0.0L, 5.0L, false);
    AddPin("$UNIT", "$U", 0.0L, 5.0L, false);
    // Direction is seen from the program: data read from the counter is input here, although these
    // pins are the component's outputs.
    SetIsInput(true);
}

void TBK1856DDataPort::MachEsJetzt() {
    if (!Comm || Comm->Port() == NoPort) return;
    try {
        ReadTextLines(
            *Comm, Line, 1, [](uint8_t byte) { return byte == kCr; },
            [this](const std::string& text, uint8_t end) {
                std::string data;
                std::string unit;
                // The end byte is put back, so it counts as a character. After ten digits and
                // "kHz" the CR is the 14th and falls into the unit text, where the prefix tests
                // ignore it.
                const long double value = BK1856DReading(text + static_cast<char>(end), data, unit);
                PinAt(kData).TextValue = data;
                PinAt(kUnit).TextValue = unit;
                PinAt(kValue).SetValue(value);
                return true;
            });
    } catch (const std::exception&) {
        // A serial error ends the step; the line gathered so far stays.
    }
}

// ===================================================================================== driver

TBK1856D::TBK1856D() {
    Name = "BK 1856D";
    // Control() and Data() cast SubPorts[0] and SubPorts[1], so the order is fixed, and both ports
    // must exist before the pin table is built.
    SubPorts.push_back(std::make_unique<TBK1856DControlPort>());
    SubPorts.push_back(std::make_unique<TBK1856DDataPort>());
    BuildPinTable();
    UpdatePorts();
}

void TBK1856D::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    // Set after the base class has prepared the port, so these line settings are the ones that
    // remain.
    SetLine8N1(comm, TBaudRate::___9600);
    comm.SetMultimeter(true);
}

void TBK1856D::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComInteger(*this, stream, writer); }

// Must read the fields in the order writeToStream wrote them.
void TBK1856D::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComInteger(*this, stream, reader); }

void RegisterBK1856D() { RegisterClass<TBK1856D>(); }

}  // namespace nemrix
