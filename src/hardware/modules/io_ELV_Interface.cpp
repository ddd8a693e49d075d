/*
 * Serves a 16-output and a 16-input port over one serial line, taking turns between them. The
 * driver's MachEsJetzt calls the port chosen by Phase and switches when that port's Pending flag
 * is clear, so the exchanges of the two ports do not mix on the line. The ports build their frames
 * here and hand them to ElvOutputStep and ElvInputStep together with their own state fields. A run
 * must start in the output phase, because the reset frame's acknowledgement is awaited there.
 */
#include "hardware/modules/io_ELV_Interface.h"

#include "core/text/Translator.h"
#include "hardware/modules/ElvFrames.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

namespace {

// Pins "<word> A0 - Pin 2" ... "<word> B7 - Pin 22", labelled <prefix>A0 ... <prefix>B7.
void AddConnectorPins(TIOPort& port, const std::string& word, const std::string& prefix) {
    port.ClearPinList();
    for (int bank = 0; bank < 2; ++bank) {
        const std::string letter = bank == 0 ? "A" : "B";
        // Bank A lies on pins 2 to 9 and bank B on 15 to 22: B3 gives 3 + 15 = pin 18.
        const int firstPin = bank == 0 ? 2 : 15;
        for (int n = 0; n < 8; ++n) {
            port.AddPin(word + " " + letter + std::to_string(n) + " - Pin " + std::to_string(n + firstPin),
                        prefix + letter + std::to_string(n), 0.0L, 5.0L, false);
        }
    }
}

}  // namespace

void InitElvModuleLine(TCate& comm) {
    comm.SetBaudRate(TBaudRate::__38400);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::Odd);
    comm.SetStopbits(TStopBits::_2);
    comm.SetMultimeter(false);
}

// ===================================================================================== ports

TELVInterfaceDOutPort::TELVInterfaceDOutPort() {
    Name = DigitalOutputsName();
    AddConnectorPins(*this, Translate("Ausgang"), "O");
    SetIsInput(false);
}

void TELVInterfaceDOutPort::MachEsJetzt() {
    if (!Comm) return;
    const uint16_t word = GetPinsAsWord();
    // The low byte goes first: word 0x1234 is sent as 0x34, 0x12.
    ElvOutputStep(*Comm, Pending, LastSent, word,
                  ElvFrame('C', {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)},
                           TElvEscapes::PcIo16));
}

void TELVInterfaceDOutPort::SimStart() {
    TSerialDOutPort::SimStart();
    if (Comm) SendBytes(*Comm, ElvFrame('S', {}, TElvEscapes::PcIo16));
    Pending = true;  // the first output phase waits for the reset's acknowledgement
}

TELVInterfaceDInPort::TELVInterfaceDInPort() {
    Name = DigitalInputsName();
    AddConnectorPins(*this, Translate("Eingang"), "I");
    SetIsInput(true);
}

void TELVInterfaceDInPort::MachEsJetzt() {
    if (!Comm) return;
    std::vector<uint8_t> data;
    // Until the step reports a complete answer the pins keep their last values.
    if (!ElvInputStep(*Comm, Pending, Answer, ElvFrame('F', {}, TElvEscapes::PcIo16), TElvEscapes::PcIo16, data)) {
        return;
    }
    // Bytes missing from a short answer count as 0; data 0x34, 0x12 gives 0x1234.
    const uint16_t low = data.size() > 0 ? data[0] : 0;
    const uint16_t high = data.size() > 1 ? data[1] : 0;
    SetPinsFromWord(static_cast<uint16_t>(high << 8 | low));
}

// ===================================================================================== driver

TELVInterface::TELVInterface() {
    Name = "ELV PC-IO Interface";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TELVInterfaceDOutPort>());
    SubPorts.push_back(std::make_unique<TELVInterfaceDInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TELVInterface::Praefix() const { return "PC-IO-"; }
std::string TELVInterface::BiboName() const { return "ELV PC-IO 16"; }
std::string TELVInterface::Beschriftung() const { return "ELV PC-IO 16"; }

void TELVInterface::InitComPort(TCate& comm) {
    // The base setup comes first so that the module's line settings are the ones that stay.
    TSerialInterface::InitComPort(comm);
    InitElvModuleLine(comm);
}

void TELVInterface::MachEsJetzt() {
    if (Comm()->Port() == NoPort) return;
    if (Phase == 0) {
        Outputs().MachEsJetzt();
        if (!Outputs().Pending) Phase = 1;
    } else {
        Inputs().MachEsJetzt();
        if (!Inputs().Pending) Phase = 0;
    }
}

void TELVInterface::ClearPins() {}

void TELVInterface::SimStart() {
    // The state is reset before the base start. The output port's Pending is left to its own
    // SimStart, which sets it for the reset frame.
    Phase = 0;
    Inputs().Pending = false;
    Inputs().Answer.clear();
    // -1 lies outside the 0 to 65535 range of the output word, so no pin pattern equals it.
    Outputs().LastSent = -1;
    TSerialInterface::SimStart();
}

void TELVInterface::writeToStream(QIODevice* stream, TWriter& writer) {
    WriteRecordWithComByte(*this, stream, writer);
}

void TELVInterface::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
}

void RegisterELVInterface() { RegisterClass<TELVInterface>(); }

}  // namespace nemrix
