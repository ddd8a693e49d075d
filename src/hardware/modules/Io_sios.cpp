/*
 * Exchanges short commands and single-byte answers with a serial interface. The driver's step
 * works in two phases: it asks for the digital inputs and takes the answer, then does the same for
 * one analogue channel. An answer is a bare value, so Phase decides where it is stored, and the
 * Pending flags hold back further requests until it has come. Digital and analogue outputs take
 * turns and go out just ahead of a new request.
 */
#include "hardware/modules/Io_sios.h"

#include "core/text/Translator.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

constexpr uint8_t kWriteDigital = 0x10;
constexpr uint8_t kWriteAnalogA = 0x40;
constexpr uint8_t kWriteAnalogB = 0x41;
constexpr uint8_t kReadDigital = 0x20;
constexpr uint8_t kReadAnalog = 0x30;

uint8_t RawByte(const TPin& pin) { return static_cast<uint8_t>(pin.GetRawValue() & 0xFF); }

}  // namespace

// ===================================================================================== ports

TSiosDOutPort::TSiosDOutPort() { Name = DigitalOutputsName(); }

void TSiosDOutPort::MachEsJetzt() {
    if (Comm) SendBytes(*Comm, {kWriteDigital, static_cast<uint8_t>(GetPinsAsWord() & 0xFF)});
}

void TSiosDOutPort::ClearPins() {
    TSerialDOutPort::ClearPins();
    if (Comm) SendBytes(*Comm, {kWriteDigital, 0});
}

TSiosAOutPort::TSiosAOutPort() {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    AddPin(ByLanguage("Analog Ausgang A", "Analogue output A", "Sortie analogique A"), "AOA", 0.0L, 5.0L, true);
    AddPin(ByLanguage("Analog Ausgang B", "Analogue output B", "Sortie analogique B"), "AOB", 0.0L, 5.0L, true);
    SetIsInput(false);
}

void TSiosAOutPort::MachEsJetzt() {
    if (!Comm) return;
    // One output is sent per call, and Toggle picks the other one for the next call, so two calls
    // refresh both.
    if (Toggle) {
        SendBytes(*Comm, {kWriteAnalogA, RawByte(PinAt(0))});
    } else {
        SendBytes(*Comm, {kWriteAnalogB, RawByte(PinAt(1))});
    }
    Toggle = !Toggle;
}

void TSiosAOutPort::ClearPins() {
    TSerialPort::ClearPins();
    if (Comm) SendBytes(*Comm, {kWriteAnalogA, 0, kWriteAnalogB, 0});
}

TSiosDInPort::TSiosDInPort() { Name = DigitalInputsName(); }

void TSiosDInPort::MachEsJetzt() {
    // Pending is set here and cleared by the driver when the answer arrives, so calls made in
    // between send nothing.
    if (Pending || !Comm) return;
    SendBytes(*Comm, {kReadDigital});
    Pending = true;
}

void TSiosDInPort::ClearPins() {
    Pending = false;
    TSerialDInPort::ClearPins();
}

TSiosAInPort::TSiosAInPort() {
    Name = AnalogInputsName();
    const std::string input = ByLanguage("Analogeingang ", "Analogue input ", "Entr\xE9" "e analogique ");
    for (int c = 0; c < kChannels; ++c) {
        const std::string letter(1, static_cast<char>('A' + c));
        // The first two channels, AIA and AIB, span 0 to 5; the others span 0 to 2.5.
        AddPin(input + letter, "AI" + letter, 0.0L, c < 2 ? 5.0L : 2.5L, true);
    }
    SetIsInput(true);
}

void TSiosAInPort::MachEsJetzt() {
    if (Pending || !Comm) return;
    // The channel number is added to the command: channel 2 sends 0x32 and asks for AIC.
    SendBytes(*Comm, {static_cast<uint8_t>(kReadAnalog + Channel)});
    Pending = true;
}

void TSiosAInPort::ClearPins() {
    Pending = false;
    TSerialPort::ClearPins();
}

// ===================================================================================== driver

TSios::TSios() {
    Name = "SIOS-Interface";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TSiosDOutPort>());
    SubPorts.push_back(std::make_unique<TSiosAOutPort>());
    SubPorts.push_back(std::make_unique<TSiosDInPort>());
    SubPorts.push_back(std::make_unique<TSiosAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSios::Praefix() const { return "SIOS"; }
std::string TSios::BiboName() const { return "SIOS"; }
std::string TSios::Beschriftung() const { return "SIOS"; }

void TSios::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    InitLabInterfaceLine(comm);
}

void TSios::MachEsJetzt() {
    std::shared_ptr<TCate> comm = Comm();
    if (comm->Port() == NoPort) return;
    // New bytes are queued only after the earlier ones have left, so steps faster than the line
    // cannot pile up commands.
    if (comm->OutQueCount() == 0) {
        TIOPort& outputs = OutputToggle ? static_cast<TIOPort&>(AnalogOutputs()) : DigitalOutputs();
        OutputToggle = !OutputToggle;
        TIOPort& current = Phase == kDigitalPhase ? static_cast<TIOPort&>(DigitalInputs()) : AnalogInputs();
        // Read before the request below sets the flag. While an answer is outstanding the outputs
        // are held back here, and the input port's own test holds back a second request; the
        // output turn passes on all the same.
        const bool pending = Phase == kDigitalPhase ? DigitalInputs().Pending : AnalogInputs().Pending;
        if (!pending) outputs.MachEsJetzt();
        current.MachEsJetzt();
    }
    uint8_t answer = 0;
    // With no byte waiting, Phase and Pending stay as they are and the next step looks again.
    if (!TakeWaitingByte(*comm, answer)) return;
    if (Phase == kDigitalPhase) {
        DigitalInputs().SetPinsFromWord(answer);
        DigitalInputs().Pending = false;
        Phase = kAnalogPhase;
    } else {
        TSiosAInPort& analog = AnalogInputs();
        // Channel is used as a pin index just below, so a value out of range falls back to the
        // first channel.
        if (analog.Channel < 0 || analog.Channel >= TSiosAInPort::kChannels) analog.Channel = 0;
        analog.PinAt(analog.Channel).SetRawValue(answer);
        // Channel moves on only after the answer is stored, because the request was made with the
        // same number. After the last channel it returns to 0.
        analog.Channel = (analog.Channel + 1) % TSiosAInPort::kChannels;
        analog.Pending = false;
        Phase = kDigitalPhase;
    }
}

// Both Pending flags must be dropped here: if an answer never came, a flag left set would keep its
// port from asking again. The analogue channel is not reset, so the round of channels goes on from
// where it was.
void TSios::ClearPins() {
    Phase = kDigitalPhase;
    DigitalInputs().Pending = false;
    AnalogInputs().Pending = false;
    OutputToggle = false;
    TSerialInterface::ClearPins();
}

void TSios::SimStart() {
    // The clearing frames need the open port: the serial run start comes first.
    TSerialInterface::SimStart();
    ClearPins();
}

void TSios::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TSios::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterSios() { RegisterClass<TSios>(); }

}  // namespace nemrix
