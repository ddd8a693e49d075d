/*
 * Drives a serial power supply by sending a text command whenever a component input differs from
 * the value last sent. The driver owns one control port and sets the line parameters; the port
 * compares voltage, current and keyboard state in each MachEsJetzt call. SimStart forgets the sent
 * values, so the first pass transmits everything.
 */
#include "hardware/meters/Io_Digi35.h"

#include <algorithm>
#include <cmath>

#include "core/text/Translator.h"

namespace nemrix {

// 12.34 gives 123 and "123"; 0.5 gives 5 and "005". NaN and infinity become "000", and the clamp
// keeps the cast within long long. Callers pass no negative values, as the padding takes no
// account of a sign.
std::string Digi35Digits(long double x) {
    long double tenths = std::nearbyint(10.0L * x);
    if (!std::isfinite(tenths)) tenths = 0.0L;
    std::string text = std::to_string(static_cast<long long>(std::clamp(tenths, -1e15L, 1e15L)));
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

TDigi35ControlPort::TDigi35ControlPort() {
    Name = ByLanguage("Steuerport", "Control port", "Contr\xF4le port");
    AddInstrumentPins(*this, {
        {"Ausgangsspannung", "Output voltage", "Tension sortie", "U", 0.0L, kMaxVolts},
        {"Strombegrenzung", "Current control", "Contr\xF4le amp\xE9rage", "I", 0.0L, kMaxAmps},
        {"Tastaturentriegelung", "Keyboard enable", "Clavier actif", "EN", 0.0L, 5.0L},
    });
    SetIsInput(false);
}

// An empty optional differs from any value, so it forces a send. Running is tested before each
// command, so none goes out once it is false.
void TDigi35ControlPort::MachEsJetzt() {
    if (!HasPort() || PinCount() < 3) return;
    const long double volts = NumberAt(0);
    if (Running && volts_ != volts) {
        volts_ = volts;
        SendText("V" + Digi35Digits(std::clamp(volts, 0.0L, kMaxVolts)) + "\r\n");
        Delay(kWaitMs);
    }
    const long double amps = NumberAt(1);
    if (Running && amps_ != amps) {
        amps_ = amps;
        // The extra factor 10 gives hundredths: 2.5 A becomes 25, then 250, sent as "C250".
        SendText("C" + Digi35Digits(10.0L * std::clamp(amps, 0.0L, kMaxAmps)) + "\r\n");
        Delay(kWaitMs);
    }
    const bool keyboard = OnAt(2);
    if (Running && keyboard_ != keyboard) {
        keyboard_ = keyboard;
        SendText(keyboard ? "E\r" : "L\r");
        Delay(kWaitMs);
    }
}

void TDigi35ControlPort::SimStart() {
    TInstrumentPort::SimStart();
    volts_.reset();
    amps_.reset();
    keyboard_.reset();
    if (!HasPort()) return;
    // The modem lines are set before the first commands go out.
    SetModemLines(*Comm, false, false);
    MachEsJetzt();
}

TVoltcraft_Digi35CPU::TVoltcraft_Digi35CPU() {
    Name = "Voltcraft DIGI 35 CPU";
    IsLegacy = true;
    // Control() casts sub-port 0 to this type, so it must stay first.
    SubPorts.push_back(std::make_unique<TDigi35ControlPort>());
    InputCount = 3;
    BuildPinTable();
    UpdatePorts();
}

void TVoltcraft_Digi35CPU::InitComPort(TCate& comm) {
    TSerialInstrument::InitComPort(comm);
    SetLine(comm, TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1);
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
    comm.SetFlowControl(TFlowControl::fcNone);
}

void TVoltcraft_Digi35CPU::SimStop() {
    // Sent before the base class stops the port. It bypasses keyboard_, which SimStart resets
    // anyway.
    Control().SendText("E\r");
    Control().WaitSent(kSendTimeoutMs);
    TSerialInstrument::SimStop();
}

}  // namespace nemrix
