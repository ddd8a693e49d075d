#pragma once
// TAD210: the AK ModulBus AD210 on a COM port (38400 8N1): two 10-bit analog inputs and one PWM
// output. The step runs a cycle of three sends, each at least the request delay (0..5300 ms)
// after the one before: the PWM byte ($40 and the value, nothing awaited), the request $3A for
// A1 and the request $3B for A2, whose two-byte answers (high, low) give raw × 0.03. While an
// answer is awaited one byte is taken per step; an answer that never completes holds the cycle
// until the next run (there is no time-out). A run start waits 500 ms for the module to settle
// and drops what it sent meanwhile.
//
// Record: the driver record, the COM number as one raw byte, the request delay (Integer).
#include <cstdint>
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TAD210AInPort : public TSerialPort {
    NEMRIX_CLASS(TAD210AInPort, TSerialPort)

public:
    TAD210AInPort();
};

class TAD210DigitalPort : public TSerialPort {
    NEMRIX_CLASS(TAD210DigitalPort, TSerialPort)

public:
    TAD210DigitalPort();
};

class TAD210 : public TSerialInterface {
    NEMRIX_CLASS(TAD210, TSerialInterface)

public:
    static constexpr uint8_t kOutput = 0x40;
    static constexpr uint8_t kRequestA1 = 0x3A;
    static constexpr uint8_t kRequestA2 = 0x3B;
    static constexpr int kSettleMs = 500;
    static constexpr int kMaxRequestDelay = 5300;

    TAD210();

    TAD210AInPort& Inputs() const { return static_cast<TAD210AInPort&>(*SubPorts[0]); }
    TAD210DigitalPort& Pwm() const { return static_cast<TAD210DigitalPort&>(*SubPorts[1]); }

    std::string Buffer;  // the answer being received
    uint8_t Command = kOutput;
    bool Waiting = false;
    int32_t RequestDelay = 0;
    uint32_t LastSend = 0;

    // The PWM byte of a pin value: below 0 (or not a number) 0, above 255 255, nearest, halves
    // to even.
    static uint8_t PwmByte(long double value);

    std::string Praefix() const override { return "AD210-"; }
    std::string BiboName() const override { return "AD210"; }
    std::string Beschriftung() const override { return "AD210"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
