#pragma once
// TRelInt: the AK ModulBus relay interface on a COM port (9600 8N2): 8 relays REL1..REL8
// addressed by device (1..255). A change goes out as $1B, device address, $40, relay byte
// (REL1 = bit 0), $00; the first step of every run sends.
//
// Record: the driver record, the COM number as one raw byte, the device address (Integer).
#include <cstdint>
#include <string>

#include "hardware/boards/SerialByteDevices.h"

namespace nemrix {

class TRelIntDigitalPort : public TSerialPort {
    NEMRIX_CLASS(TRelIntDigitalPort, TSerialPort)

public:
    TRelIntDigitalPort();
};

class TRelInt : public TSerialInterface {
    NEMRIX_CLASS(TRelInt, TSerialInterface)

public:
    TRelInt();

    TRelIntDigitalPort& Relays() const { return static_cast<TRelIntDigitalPort&>(*SubPorts[0]); }

    int32_t Address = 1;
    uint16_t LastSent = kNothingSent;

    std::string Praefix() const override { return "RelInt-"; }
    std::string BiboName() const override { return "Rel. Interface"; }
    std::string Beschriftung() const override { return "Rel. Interface"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
