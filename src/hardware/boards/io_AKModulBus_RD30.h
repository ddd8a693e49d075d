#pragma once
// TRD30: the AK ModulBus RD30 on a COM port (9600 8N1): 30 digital inputs D1..D30. The run start
// asks for the state ($20, $21, $22, $23 after 100 ms, then 1000 ms for the four-byte answer, a
// mask of the 30 inputs, the top two bits of the fourth byte dropped); fewer than four bytes
// leave the inputs as they were. Then the module reports changes as event bytes: bit 7 sets input
// (byte and $1F) high, else bit 6 sets it low; other bytes, and inputs 0 and above 30, are
// ignored.
//
// Record: the driver record, the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/boards/SerialByteDevices.h"

namespace nemrix {

class TRD30DigitalPort : public TSerialPort {
    NEMRIX_CLASS(TRD30DigitalPort, TSerialPort)

public:
    static constexpr int kInputs = 30;

    TRD30DigitalPort();
};

class TRD30 : public TSerialInterface {
    NEMRIX_CLASS(TRD30, TSerialInterface)

public:
    static constexpr int kBeforeRequestMs = 100;
    static constexpr int kAnswerMs = 1000;

    TRD30();

    TRD30DigitalPort& Inputs() const { return static_cast<TRD30DigitalPort&>(*SubPorts[0]); }

    // The 30-input mask of a four-byte state answer.
    static uint32_t StateMask(const uint8_t answer[4]);
    // Applies one event byte.
    void TakeEvent(uint8_t event);

    std::string Praefix() const override { return "RD30-"; }
    std::string BiboName() const override { return "RD30"; }
    std::string Beschriftung() const override { return "RD30"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
