#pragma once
// TK8056: the Velleman K8056 card with 8 relays on a COM port (2400 8N1), addressed by its card
// number 1..255. A change of the relays goes out as the frame $0D, card address, "B", relay byte
// (R1 = bit 7 ... R8 = bit 0), checksum (the two's complement of the sum of the first four
// bytes), then the port waits 400 ms (the circuit steps on, the card's own step is skipped). No
// acknowledge is read.
//
// The last relay byte sent lives on from run to run (0 after construction): a run that starts
// with every relay off sends nothing until one changes.
//
// Record: the driver record, the card address (Integer), the COM number (Integer).
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

// The five bytes of a relay command.
std::string K8056Frame(uint8_t address, uint8_t relays);

class TK8056OutPort : public TSerialPort {
    NEMRIX_CLASS(TK8056OutPort, TSerialPort)

public:
    static constexpr double kWaitMs = 400.0;

    TK8056OutPort();

    uint8_t CardAddress = 1;
    uint8_t LastRelays = 0;

    // The relay byte of the pins: Rn high sets bit 8 - n.
    uint8_t RelayByte() const;
    void MachEsJetzt() override;
};

class TK8056 : public TSerialInterface {
    NEMRIX_CLASS(TK8056, TSerialInterface)

public:
    static constexpr int kHelpContext = 37000;

    TK8056();

    TK8056OutPort& Relays() const { return static_cast<TK8056OutPort&>(*SubPorts[0]); }

    int32_t KartenAdresse() const { return kartenAdresse_; }
    // Clamped to 1..255 and handed to the port.
    void SetKartenAdresse(int32_t address);
    // The address row of the property page.
    int32_t ChosenAddress = 1;

    std::string Praefix() const override { return "VREL"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "Velleman K8056"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    int32_t kartenAdresse_ = 1;
};

void RegisterK8056Driver();

}  // namespace nemrix
