/*
 * Drives a chain of eight-relay cards over one serial line, with one port object per card. The
 * card count decides how many ports, pins and inputs exist, so the constructor, the dialog and the
 * record reader all set it through SetKartenAnz. A run start sends the initialisation frame; after
 * that each card's port sends a frame when its relay byte differs from LastSent. Traffic goes one
 * way, and no answer is read.
 */
#include "hardware/modules/Io_relse.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// The cards need this pause after each frame.
constexpr int kPauseAfterFrameMs = 10;

void SendFrame(TCate& comm, const std::array<uint8_t, 4>& frame) {
    comm.Write(frame.data(), static_cast<int32_t>(frame.size()));
}

}  // namespace

std::array<uint8_t, 4> RelayInitFrame() { return {0x01, 0x01, 0x00, 0x00}; }

// The last byte is the XOR of the other three, so the XOR over a whole frame is zero. Card 2 with
// relays 1 and 3 on has the relay byte 5 and gives 03 02 05 04.
std::array<uint8_t, 4> RelayFrame(uint8_t card, uint8_t relays) {
    return {0x03, card, relays, static_cast<uint8_t>(0x03 ^ card ^ relays)};
}

// ===================================================================================== card port

TSerRelaisOutPort::TSerRelaisOutPort(int card) : CardAddress(static_cast<uint8_t>(card)) {
    Name = ByLanguage("Relaiskarte ", "Relay card ", "Carte relais ") + std::to_string(card);
    const std::string relay = ByLanguage("Relais ", "Relay ", "Relais ");
    for (int k = 1; k <= 8; ++k) {
        AddPin(relay + std::to_string(k), std::to_string(card) + "K" + std::to_string(k), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

void TSerRelaisOutPort::MachEsJetzt() {
    if (!Comm || Comm->Port() == NoPort) return;
    const auto relays = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    // LastSent begins at 0, so a new card with all relays off gets no frame until one is switched
    // on.
    if (relays == LastSent) return;
    try {
        Comm->SetBaudRate(TBaudRate::__19200);  // applies the line settings again
    } catch (const ECommError&) {
        // The port refused its settings: the frame goes out on the settings it has.
    }
    SendFrame(*Comm, RelayFrame(CardAddress, relays));
    // Noted after the send: if the write throws, the old value stays and a later step sends the
    // frame again.
    LastSent = relays;
    platform::GetClock().SleepMs(kPauseAfterFrameMs);
}

// ===================================================================================== driver

TSerRelais::TSerRelais() {
    Name = ByLanguage("serielle Relaiskarten", "Relay cards (COM)", "Carte relais (COM)");
    IsLegacy = true;
    HelpContext = kHelpContext;
    SetKartenAnz(1);
}

// A count of 0 becomes 1 and a count of 100 becomes 60. The ports are resized before the pin table
// is built from them; three cards give 24 inputs.
void TSerRelais::SetKartenAnz(int n) {
    n = std::clamp(n, 1, kMaxCards);
    // The cards that remain keep their relays as the user named them.
    ResizePorts(n, [](int index) { return std::make_unique<TSerRelaisOutPort>(index + 1); });
    kartenAnz_ = n;
    InputCount = 8 * n;
    BuildPinTable();
    UpdatePorts();
}

std::string TSerRelais::Praefix() const { return "SREL"; }

std::string TSerRelais::BiboName() const {
    return ByLanguage("Relaiskarte\rseriell (CONRAD)", "Relay card\r(serial)", "Carte relais\r(s\xE9rie)");
}

std::string TSerRelais::Beschriftung() const {
    return ByLanguage("Relaiskarte an COM", "Relay card (COM)", "Carte relais (COM)");
}

void TSerRelais::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    // These settings follow the base initialisation, so they replace whatever line format it has
    // set.
    comm.SetBaudRate(TBaudRate::__19200);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
}

void TSerRelais::getKonfigData() {
    TSerialInterface::getKonfigData();
    CardsRow = nullptr;
    // Without the row CardsRow stays null, which tells ApplyConfig to leave the card count alone.
    if (EditedInRuntimeMode || EditedWhileRunning) return;
    CardsChoice = kartenAnz_;
    CardsRow = ConfigPage().AddSpinRow(Translate("Karten"), CardsChoice, 1, kMaxCards, kCardRowWidth);
    CardsRow->OnChange = [this](TSpinPropEditor& sender) {
        SetKartenAnz(sender.Value());
        ShowPortsInPinEditor();
    };
}

void TSerRelais::ApplyConfig() {
    const bool cardsShown = CardsRow != nullptr;
    CardsRow = nullptr;  // the dialog has closed
    // The spin row has usually rebuilt the ports already while the dialog was open. The comparison
    // avoids a second rebuild, which would clear the relays again.
    if (cardsShown && std::clamp(CardsChoice, 1, kMaxCards) != kartenAnz_) SetKartenAnz(CardsChoice);
    TSerialInterface::ApplyConfig();
    UpdatePorts();
}

void TSerRelais::RestoreConfig() {
    CardsRow = nullptr;
    TSerialInterface::RestoreConfig();
}

void TSerRelais::SimStart() {
    TSerialInterface::SimStart();
    // The frame needs the open line, so the serial run start must come first.
    SendFrame(*Comm(), RelayInitFrame());
}

void TSerRelais::writeToStream(QIODevice* stream, TWriter& writer) {
    writer.WriteInteger(int32_t{kartenAnz_});
    TSerialInterface::writeToStream(stream, writer);
    writer.WriteInteger(int32_t{comNumber_});
}

void TSerRelais::readFromStream(QIODevice* stream, TReader& reader) {
    SetKartenAnz(reader.ReadInteger());
    TSerialInterface::readFromStream(stream, reader);
    SetComPort(reader.ReadInteger());
    UpdatePorts();
}

void RegisterSerRelais() { RegisterClass<TSerRelais>(); }

}  // namespace nemrix
