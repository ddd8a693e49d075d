#pragma once
// TSios: the SIOS laboratory interface on a COM port (19200 8N2): 8 digital outputs, 2 analogue
// outputs, 8 digital inputs, 4 analogue inputs, with one-byte commands:
//   10 b   write the digital outputs          20       read the digital inputs (answer: 1 byte)
//   40 r   write analogue output A (raw)      30 + c   read analogue input c (answer: raw 0..255)
//   41 r   write analogue output B (raw)
// As with the CompuLAB, the driver alternates between the digital inputs (phase 2) and one
// analogue input (phase 3, channels 0..3 in turn, kept across runs), sends requests only while the
// transmit queue is empty and takes one answer byte per step. The outputs written before a
// request alternate between the digital and the analogue outputs: the output toggle flips in every
// step whose transmit queue is empty, even while the phase's request is still pending; the
// analogue output port alternates between B and A by a toggle of its own.
//
// Run start: the serial run start, then the clearing, which sends 10 00, 40 00, 41 00.
// Record: the driver record, then the COM number as one raw byte.
#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TSiosDOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TSiosDOutPort, TSerialDOutPort)

public:
    TSiosDOutPort();
    void MachEsJetzt() override;
    void ClearPins() override;
};

class TSiosAOutPort : public TSerialPort {
    NEMRIX_CLASS(TSiosAOutPort, TSerialPort)

public:
    TSiosAOutPort();
    bool Toggle = false;  // set: the next write is output A
    void MachEsJetzt() override;
    void ClearPins() override;
};

class TSiosDInPort : public TSerialDInPort {
    NEMRIX_CLASS(TSiosDInPort, TSerialDInPort)

public:
    TSiosDInPort();
    bool Pending = false;
    void MachEsJetzt() override;
    void ClearPins() override;
};

class TSiosAInPort : public TSerialPort {
    NEMRIX_CLASS(TSiosAInPort, TSerialPort)

public:
    static constexpr int32_t kChannels = 4;
    TSiosAInPort();
    bool Pending = false;
    int32_t Channel = 0;  // 0..3, kept across runs
    void MachEsJetzt() override;
    void ClearPins() override;
};

class TSios : public TSerialInterface {
    NEMRIX_CLASS(TSios, TSerialInterface)

public:
    static constexpr int32_t kDigitalPhase = 2;
    static constexpr int32_t kAnalogPhase = 3;

    TSios();

    int32_t Phase = kDigitalPhase;
    bool OutputToggle = false;  // set: the analogue outputs are written next

    TSiosDOutPort& DigitalOutputs() const { return static_cast<TSiosDOutPort&>(*SubPorts[0]); }
    TSiosAOutPort& AnalogOutputs() const { return static_cast<TSiosAOutPort&>(*SubPorts[1]); }
    TSiosDInPort& DigitalInputs() const { return static_cast<TSiosDInPort&>(*SubPorts[2]); }
    TSiosAInPort& AnalogInputs() const { return static_cast<TSiosAInPort&>(*SubPorts[3]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void MachEsJetzt() override;
    void ClearPins() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterSios();

}  // namespace nemrix
