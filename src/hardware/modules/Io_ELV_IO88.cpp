/*
 * Exchanges eight outputs and eight inputs with a serial device, one port per step.
 * TIO88::MachEsJetzt chooses the port; the port sends its frame and waits, and the input port then
 * feeds the received bytes to Reply, which decides when a value is complete. LastSent and Reply
 * carry state from step to step and are reset at the start of a run.
 */
#include "hardware/modules/Io_ELV_IO88.h"

#include "core/text/Translator.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

void NameDigitalPins(TIOPort& port, const std::string& word) {
    for (std::size_t n = 0; n < port.Pins.size(); ++n) port.Pins[n]->Description = word + " " + std::to_string(n);
}

// The port's 10 ms wait: no events are processed meanwhile.
void WaitWithoutEvents(TIOPort& port) {
    port.NoPumping = true;
    port.Delay(TIO88::kWaitMs);
}

}  // namespace

// ===================================================================================== ports

TIO88DOutPort::TIO88DOutPort() {
    Name = ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
    NameDigitalPins(*this, Translate("Ausgang"));
}

void TIO88DOutPort::SimStart() {
    LastSent = 0xFFFF;
    TSerialDOutPort::SimStart();
}

void TIO88DOutPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    const auto b = static_cast<uint16_t>(GetPinsAsWord() & 0xFF);
    // With outputs 0 and 2 high, b is 0x05: it is sent once, and later steps only wait until a pin
    // changes.
    if (b != LastSent) {
        SendBytes(*Comm, Uio88OutputFrame(static_cast<uint8_t>(b)));
        LastSent = b;
    }
    WaitWithoutEvents(*this);
}

TIO88DInPort::TIO88DInPort() {
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
    NameDigitalPins(*this, Translate("Eingang"));
}

void TIO88DInPort::SimStart() {
    // Drops the rest of a reply that an earlier run left unfinished, so it cannot mix with the
    // first new one.
    Reply.Text.clear();
    TSerialDInPort::SimStart();
}

void TIO88DInPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    SendBytes(*Comm, Uio88InputRequest());
    WaitWithoutEvents(*this);
    // Comm is tested again because the wait lies between the first test and the loop that
    // dereferences it.
    if (!Comm || !Comm->IsOpen()) return;
    uint8_t byte = 0;
    // Reply outlives this call, so a reply split over two steps is put together. If several
    // replies are waiting, the pins end with the last one.
    while (TakeWaitingByte(*Comm, byte)) {
        uint8_t value = 0;
        if (Reply.Take(byte, value)) SetPinsFromWord(value);
    }
}

// ===================================================================================== driver

TIO88::TIO88() {
    Name = "ELV-IO88";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TIO88DOutPort>());
    SubPorts.push_back(std::make_unique<TIO88DInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TIO88::Praefix() const { return "IO88-"; }
std::string TIO88::BiboName() const { return "ELV - IO88"; }
std::string TIO88::Beschriftung() const { return "ELV - IO88"; }

void TIO88::InitComPort(TCate& comm) {
    // The base class goes first, so that the settings below have the last word.
    TSerialInterface::InitComPort(comm);
    comm.SetBaudRate(TBaudRate::___9600);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::Even);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(true);
}

void TIO88::SimStart() {
    // Cleared before the base class starts, so the inputs get the first step whatever the last run
    // ended with.
    ServeOutputs = false;
    TSerialInterface::SimStart();
    std::shared_ptr<TCate> comm = Comm();
    comm->SetMultimeter(true);
    comm->ApplyLineSettings();
}

void TIO88::MachEsJetzt() {
    // A port may still be inside its wait when the next call arrives. Returning before
    // ServeOutputs flips keeps that port's successor in turn.
    if (Outputs().Busy || Inputs().Busy) return;
    TIOPort& port = ServeOutputs ? static_cast<TIOPort&>(Outputs()) : static_cast<TIOPort&>(Inputs());
    // Flipped before the port runs, since the call below lasts as long as the port's wait.
    ServeOutputs = !ServeOutputs;
    port.MachEsJetzt();
}

void TIO88::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }
void TIO88::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterIO88() { RegisterClass<TIO88>(); }

}  // namespace nemrix
