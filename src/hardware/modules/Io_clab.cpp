/*
 * Polls the interface with one request at a time, since a received byte is assigned by Phase
 * alone. The driver's MachEsJetzt calls those of the ports; an input port sets Pending when it
 * sends, and the driver clears it when it takes the answer and changes phase. Pending, Phase and
 * Toggle must therefore agree with the request last sent, and ClearPins puts the first two back to
 * the start.
 */
#include "hardware/modules/Io_clab.h"

#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

constexpr uint8_t kWriteOutputs = 0x48;
constexpr uint8_t kReadInputs = 0x40;
constexpr uint8_t kReadAnalogA = 0x3C;
constexpr uint8_t kReadAnalogB = 0x3A;

}  // namespace

std::string DigitalOutputsName() {
    return ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
}

std::string DigitalInputsName() {
    return ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
}

std::string AnalogInputsName() {
    return ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
}

void InitLabInterfaceLine(TCate& comm) {
    comm.SetBaudRate(TBaudRate::__19200);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_2);
    comm.SetMultimeter(false);
}

// ===================================================================================== ports

TCompuLabDOutPort::TCompuLabDOutPort() { Name = DigitalOutputsName(); }

void TCompuLabDOutPort::MachEsJetzt() {
    // The mask limits the data to the low eight pins, and command and data go out in one call so
    // that nothing comes between them.
    if (Comm) SendBytes(*Comm, {kWriteOutputs, static_cast<uint8_t>(GetPinsAsWord() & 0xFF)});
}

TCompuLabDInPort::TCompuLabDInPort() { Name = DigitalInputsName(); }

void TCompuLabDInPort::MachEsJetzt() {
    // A second request would bring a second answer byte, which the driver would then take for the
    // answer of the next phase.
    if (Pending || !Comm) return;
    SendBytes(*Comm, {kReadInputs});
    Pending = true;
}

TCompuLabAInPort::TCompuLabAInPort() {
    Name = AnalogInputsName();
    // Input A must be pin 0 and input B pin 1, because the driver picks the pin by these indexes.
    AddPin(ByLanguage("Analog A", "Analogue A", "Analogique A"), "AIA", 0.0L, 5.0L, true);
    AddPin(ByLanguage("Analog B", "Analogue B", "Analogique B"), "AIB", 0.0L, 5.0L, true);
    SetIsInput(true);
}

void TCompuLabAInPort::MachEsJetzt() {
    if (Pending || !Comm) return;
    // The choice made here must match the pin chosen in TCompuLab::MachEsJetzt, as Toggle does not
    // change until the answer is in.
    SendBytes(*Comm, {Toggle ? kReadAnalogA : kReadAnalogB});
    Pending = true;
}

// ===================================================================================== driver

TCompuLab::TCompuLab() {
    Name = "CompuLAB-Interface";
    // Outputs(), Inputs() and Analog() cast SubPorts 0, 1 and 2, so this order is fixed.
    SubPorts.push_back(std::make_unique<TCompuLabDOutPort>());
    SubPorts.push_back(std::make_unique<TCompuLabDInPort>());
    SubPorts.push_back(std::make_unique<TCompuLabAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TCompuLab::Praefix() const { return "CLAB"; }
std::string TCompuLab::BiboName() const { return "CompuLAB RS232"; }
std::string TCompuLab::Beschriftung() const { return "CompuLAB (RS232)"; }

void TCompuLab::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    InitLabInterfaceLine(comm);
}

void TCompuLab::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Comm();
    if (comm->Port() == NoPort) return;
    // Waiting for an empty transmit queue keeps commands from piling up when steps come faster
    // than the line can send.
    if (comm->OutQueCount() == 0) {
        TIOPort& current = Phase == kDigitalPhase ? static_cast<TIOPort&>(Inputs()) : Analog();
        // Read before the port's own step, which sets the flag. The outputs thus go out once per
        // request and not in each step of a wait.
        const bool pending = Phase == kDigitalPhase ? Inputs().Pending : Analog().Pending;
        if (!pending) Outputs().MachEsJetzt();
        current.MachEsJetzt();
    }
    uint8_t answer = 0;
    // With no byte there, phase and flags stay as they are and a later step looks again.
    if (!TakeWaitingByte(*comm, answer)) return;
    if (Phase == kDigitalPhase) {
        Inputs().SetPinsFromWord(answer);
        Inputs().Pending = false;
        Phase = kAnalogPhase;
    } else {
        TCompuLabAInPort& analog = Analog();
        // Toggle still names the input that was asked for, so it is flipped only after the pin is
        // written. When it is off, 3A was sent and pin 1 gets the answer; the next analogue turn
        // sends 3C for pin 0.
        analog.PinAt(analog.Toggle ? 0 : 1).SetRawValue(answer);
        analog.Toggle = !analog.Toggle;
        analog.Pending = false;
        Phase = kDigitalPhase;
    }
}

void TCompuLab::ClearPins() {
    Phase = kDigitalPhase;
    // A flag left set by a request without an answer would keep its port from ever sending again.
    Inputs().Pending = false;
    Analog().Pending = false;
    TSerialInterface::ClearPins();
}

void TCompuLab::SimStart() {
    ClearPins();
    TSerialInterface::SimStart();
}

void TCompuLab::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TCompuLab::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterCompuLab() { RegisterClass<TCompuLab>(); }

}  // namespace nemrix
