/*
 * Drives the eight relays by serial frames. The address is kept on the card object and copied to
 * its port by the one setter, so the dialog, the stream and the run start pass the same clamp. In
 * a step the port packs its pins into a byte, compares it with the last one sent and writes a
 * frame only on a difference.
 */
#include "hardware/boards/IO_Velleman_K8056_Relaiskarte.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/boards/SerialByteDevices.h"

namespace nemrix {

// The checksum makes the five bytes add up to 0 modulo 256. Address 1 with only R1 on gives 0D +
// 01 + 42 + 80 = D0 hex, so the last byte is 30 hex.
std::string K8056Frame(uint8_t address, uint8_t relays) {
    std::string frame = {'\x0D', static_cast<char>(address), 'B', static_cast<char>(relays)};
    unsigned sum = 0;
    for (char c : frame) sum += static_cast<unsigned char>(c);
    // The outer mask matters when the low byte of the sum is 0: 0x100 - 0 would not fit a byte and
    // becomes 0.
    frame += static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
    return frame;
}

// ===================================================================================== port

TK8056OutPort::TK8056OutPort() {
    Name = ByLanguage("Relais", "Relays", "Relais");
    const std::string relay = ByLanguage("Relais ", "Relay ", "Relais ");
    for (int n = 1; n <= 8; ++n) AddDigitalPin(*this, relay + std::to_string(n), "R" + std::to_string(n));
    SetIsInput(false);
}

uint8_t TK8056OutPort::RelayByte() const {
    uint8_t relays = 0;
    // The second bound keeps PinAt inside the list when the port has fewer than eight pins; the
    // relays without a pin count as off.
    for (int n = 1; n <= 8 && n <= PinCount(); ++n) {
        if (PinAt(n - 1).IsHigh()) relays |= static_cast<uint8_t>(1u << (8 - n));
    }
    return relays;
}

void TK8056OutPort::MachEsJetzt() {
    if (!HasComPort(Comm)) return;
    const uint8_t relays = RelayByte();
    if (relays == LastRelays) return;
    Comm->SetBaudRate(TBaudRate::___2400);
    const std::string frame = K8056Frame(CardAddress, relays);
    Comm->Write(frame.data(), static_cast<int32_t>(frame.size()));
    // Stored only once the frame has been handed over, so a step that returns early without a COM
    // port leaves the change pending for a later step.
    LastRelays = relays;
    Delay(kWaitMs);
}

// ===================================================================================== driver

TK8056::TK8056() {
    Name = "Velleman K8056";
    HelpContext = kHelpContext;
    SubPorts.push_back(std::make_unique<TK8056OutPort>());
    BuildPinTable();
    UpdatePorts();
}

void TK8056::SetKartenAdresse(int32_t address) {
    // Clamping comes before the narrowing to a byte: 300 becomes 255, whereas a bare cast would
    // give 44.
    kartenAdresse_ = std::clamp<int32_t>(address, 1, 255);
    Relays().CardAddress = static_cast<uint8_t>(kartenAdresse_);
}

std::string TK8056::BiboName() const {
    return ByLanguage("Velleman K8056\rRelaiskarte", "Velleman K8056\rRelay card", "Carte relais\rVelleman K8056");
}

void TK8056::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___2400);
    comm.SetBisteGDM(false);
}

void TK8056::SimStart() {
    SetKartenAdresse(kartenAdresse_);
    TSerialInterface::SimStart();
}

void TK8056::getKonfigData() {
    TSerialInterface::getKonfigData();
    ChosenAddress = kartenAdresse_;
    ConfigPage().AddSpinRow(Translate("Adresse") + " (" + Translate("Karte") + ")", ChosenAddress, 1, 255, 90);
}

void TK8056::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    SetKartenAdresse(ChosenAddress);
    UpdatePorts();
}

void TK8056::writeToStream(QIODevice* stream, TWriter& writer) {
    // The address stands before the base record and the COM number after it; readFromStream has to
    // take them in this same order.
    writer.WriteInteger(kartenAdresse_);
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(comNumber_);
}

void TK8056::readFromStream(QIODevice* stream, TReader& reader) {
    SetKartenAdresse(reader.ReadInteger());
    TIOInterface::readFromStream(stream, reader);
    SetComPort(reader.ReadInteger());
    UpdatePorts();
}

void RegisterK8056Driver() { RegisterClass<TK8056>(); }

}  // namespace nemrix
