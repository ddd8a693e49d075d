/*
 * Exchanges relay and input states with a serial module in two alternating phases. The device runs
 * one port per step and stays with it while that port's Pending flag is set, so a relay frame and
 * an input request never wait on the line together. The frames and their answers are handled by
 * the shared Elv step functions, which work on the state kept in the ports.
 */
#include "hardware/modules/IO_CSI7002.h"

#include "core/text/Translator.h"
#include "hardware/modules/ElvFrames.h"
#include "hardware/modules/ModuleSerial.h"
#include "hardware/modules/io_ELV_Interface.h"

namespace nemrix {

namespace {

void AddNumberedPins(TIOPort& port, const std::string& word, const std::string& prefix) {
    port.ClearPinList();
    for (int n = 1; n <= 8; ++n) port.AddPin(word + " " + std::to_string(n), prefix + std::to_string(n), 0.0L, 5.0L, false);
}

}  // namespace

TCSI7002DOutPort::TCSI7002DOutPort() {
    Name = Translate("Relais") + " 1-8";
    AddNumberedPins(*this, Translate("Relais"), "R");
    SetIsInput(false);
}

void TCSI7002DOutPort::MachEsJetzt() {
    // Without a line object the step ends here and leaves Pending as it was.
    if (!Comm) return;
    const auto relays = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    ElvOutputStep(*Comm, Pending, LastSent, relays, ElvFrame('A', {relays}, TElvEscapes::Csi7002));
}

TCSI7002DInPort::TCSI7002DInPort() {
    Name = Translate("Eingang") + " 1-8";
    AddNumberedPins(*this, Translate("Eingang"), "IN");
    SetIsInput(true);
}

void TCSI7002DInPort::MachEsJetzt() {
    if (!Comm) return;
    std::vector<uint8_t> data;
    if (ElvInputStep(*Comm, Pending, Answer, ElvFrame('D', {}, TElvEscapes::Csi7002), TElvEscapes::Csi7002, data)) {
        // An answer without data bytes sets the inputs low; otherwise the first byte alone counts.
        SetPinsFromWord(data.empty() ? 0 : data[0]);
    }
}

TCSI7002::TCSI7002() {
    Name = "ELV-CSI 7002";
    SubPorts.push_back(std::make_unique<TCSI7002DOutPort>());
    SubPorts.push_back(std::make_unique<TCSI7002DInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TCSI7002::Praefix() const { return "CSI"; }
std::string TCSI7002::BiboName() const { return "ELV-CSI-7002"; }
std::string TCSI7002::Beschriftung() const { return "ELV-CSI-7002"; }

void TCSI7002::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    InitElvModuleLine(comm);
}

void TCSI7002::MachEsJetzt() {
    if (Phase == 0) {
        Relays().MachEsJetzt();
        // The phase changes only once nothing is pending, and the other port then gets its turn in
        // the next step, not in this one.
        if (!Relays().Pending) Phase = 1;
    } else {
        Inputs().MachEsJetzt();
        if (!Inputs().Pending) Phase = 0;
    }
}

void TCSI7002::ClearPins() {
    Relays().Pending = false;
    // -1 lies outside the range of a relay byte, so it equals no real state, not even all relays
    // off.
    Relays().LastSent = -1;
    Inputs().Pending = false;
    Inputs().Answer.clear();
    Phase = 0;
}

void TCSI7002::SimStart() {
    TSerialInterface::SimStart();
    ClearPins();
}

void TCSI7002::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TCSI7002::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

void RegisterCSI7002() { RegisterClass<TCSI7002>(); }

}  // namespace nemrix
