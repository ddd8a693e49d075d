#pragma once
// TWR64: the AK ModulBus WR64 on a COM port (9600 8N1): 8 outputs D0..D7 addressed by device
// (1..255) and group (1..8). A change goes out as device address, group, output byte (D0 = bit 0);
// the first step of every run sends.
//
// Record: the driver record, the COM number as one raw byte, device address and group (Integers).
#include <cstdint>
#include <string>

#include "hardware/boards/SerialByteDevices.h"

namespace nemrix {

class TWR64DigitalPort : public TSerialPort {
    NEMRIX_CLASS(TWR64DigitalPort, TSerialPort)

public:
    TWR64DigitalPort();
};

class TWR64 : public TSerialInterface {
    NEMRIX_CLASS(TWR64, TSerialInterface)

public:
    TWR64();

    TWR64DigitalPort& Outputs() const { return static_cast<TWR64DigitalPort&>(*SubPorts[0]); }

    int32_t Address = 1;
    int32_t Group = 1;
    uint16_t LastSent = kNothingSent;

    std::string Praefix() const override { return "WR64-"; }
    std::string BiboName() const override { return "WR64"; }
    std::string Beschriftung() const override { return "WR64"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
