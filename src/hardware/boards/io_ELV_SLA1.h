#pragma once
// TELV_SLA1: the ELV SLA 1 measuring module on a COM port (9600 8N1, the port object's multimeter
// line modes on). It reports four values SL1 .. SL4 in frames: STX (02), the channel byte (0 .. 3),
// two bytes not used, a signed 32-bit value (least significant byte first; the pin gets value /
// 100), further bytes, ETX (03). A DLE (10) makes the next byte a literal: it is dropped unless the
// byte before it was a DLE, and an ETX after a DLE does not end the frame. Frames that do not begin
// with STX, are shorter than 8 bytes or name another channel are dropped.
//
// Only the first 8 bytes of a frame (all the decoder reads) are kept, with a count of the rest, so
// a line that never sends ETX does not grow memory.
//
// Record: the driver record, then the COM number as one raw byte. Settings: "Name", "COM".
// GUI thread only.
#include <array>
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

// The frame collector of the SLA 1.
struct TSla1Frame {
    static constexpr std::size_t kKept = 8;
    std::array<uint8_t, kKept> Bytes{};
    std::size_t Count = 0;  // bytes of the frame so far, kept or not
    uint8_t Previous = 0;   // the byte received before

    // Takes one received byte; true when it ended a frame that carries a value (channel, value).
    bool Take(uint8_t byte, int& channel, long double& value);
};

class TELV_SLA1DInPort : public TSerialDInPort {
    NEMRIX_CLASS(TELV_SLA1DInPort, TSerialDInPort)
public:
    TELV_SLA1DInPort();
    TSla1Frame Frame;
    void MachEsJetzt() override;
};

class TELV_SLA1 : public TSerialInterface {
    NEMRIX_CLASS(TELV_SLA1, TSerialInterface)
public:
    TELV_SLA1();
    TELV_SLA1DInPort& Inputs() const { return static_cast<TELV_SLA1DInPort&>(*SubPorts[0]); }

    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSLA1Driver();

}  // namespace nemrix
