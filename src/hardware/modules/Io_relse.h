#pragma once
// TSerRelais: up to 60 cascaded eight-relay cards on one COM port (19200 8N1). Card n is the port
// "Relaiskarte n" with the relay inputs nK1 ... nK8; every relay is an input of the component.
//
// The cards take four-byte frames and answer nothing: at every run start the initialisation
// frame 01 01 00 00, then, in a step in which the relay byte of a card changed, the frame
// 03 a b (03 xor a xor b) for card a with relay byte b (bit 0 = relay 1), one per changed card in
// card order. Before each frame the line settings are applied again; after it the step sleeps
// 10 ms, which the cards need between frames. The last byte sent survives stop and start, so a
// card whose byte is unchanged at the next run start gets no frame until a relay changes.
//
// Record: Integer card count; the driver record (with the card ports' records); Integer COM
// number. Reading sets the card count first, so the ports exist before their records are read.
// The "Karten" spin row of the property page (not in runtime mode nor during a run) rebuilds the
// card ports and the pin dialog's list at every change.
#include <array>
#include <cstdint>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TSpinPropEditor;

// The initialisation frame 01 01 00 00.
std::array<uint8_t, 4> RelayInitFrame();
// The frame that sets the relays of card `card` to `relays`: 03, card, relays, check.
std::array<uint8_t, 4> RelayFrame(uint8_t card, uint8_t relays);

class TSerRelaisOutPort : public TSerialPort {
    NEMRIX_CLASS(TSerRelaisOutPort, TSerialPort)

public:
    TSerRelaisOutPort() : TSerRelaisOutPort(1) {}
    explicit TSerRelaisOutPort(int card);

    uint8_t CardAddress = 1;
    uint8_t LastSent = 0;  // the relay byte of the last frame sent; kept across runs

    void MachEsJetzt() override;
};

class TSerRelais : public TSerialInterface {
    NEMRIX_CLASS(TSerRelais, TSerialInterface)

public:
    static constexpr int kHelpContext = 37000;
    static constexpr int kMaxCards = 60;
    static constexpr int kCardRowWidth = 90;

    TSerRelais();

    int KartenAnz() const { return kartenAnz_; }
    // Clamps n to 1..60, rebuilds the card ports (their relays cleared), the pin table and the
    // ports' port object.
    void SetKartenAnz(int n);
    TSerRelaisOutPort& Card(int index) const { return static_cast<TSerRelaisOutPort&>(*SubPorts.at(index)); }

    // The spin row's value and the row itself while the property dialog is open.
    int CardsChoice = 1;
    TSpinPropEditor* CardsRow = nullptr;

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    int kartenAnz_ = 0;
};

void RegisterSerRelais();

}  // namespace nemrix
