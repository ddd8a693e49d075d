#pragma once
// TCompuLab: the CompuLAB laboratory interface on a COM port (19200 8N2): 8 digital outputs,
// 8 digital inputs, 2 analogue inputs, with one-byte commands:
//   48 b   write the outputs (bit n = output n)     40   read the inputs (answer: 1 byte)
//   3C     read analogue A (answer: raw 0..255)       3A   read analogue B
// Nothing waits inside a step. The driver alternates between the digital inputs (phase 1) and one
// analogue input (phase 2, A and B in turn, B first after a fresh load): in a step whose transmit
// queue is empty, the port of the phase sends its request unless one is pending, and the outputs
// are written just before it; in a step with a byte waiting, one byte is taken as the answer of
// the phase, which then passes to the other phase. A module that does not answer keeps its port
// pending until a byte arrives or the run restarts.
//
// Record: the driver record, then the COM number as one raw byte.
#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TCompuLabDOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TCompuLabDOutPort, TSerialDOutPort)

public:
    TCompuLabDOutPort();
    void MachEsJetzt() override;
};

class TCompuLabDInPort : public TSerialDInPort {
    NEMRIX_CLASS(TCompuLabDInPort, TSerialDInPort)

public:
    TCompuLabDInPort();
    bool Pending = false;
    void MachEsJetzt() override;
};

class TCompuLabAInPort : public TSerialPort {
    NEMRIX_CLASS(TCompuLabAInPort, TSerialPort)

public:
    TCompuLabAInPort();
    bool Pending = false;
    bool Toggle = false;  // set: the next reading is input A; kept across runs
    void MachEsJetzt() override;
};

class TCompuLab : public TSerialInterface {
    NEMRIX_CLASS(TCompuLab, TSerialInterface)

public:
    static constexpr int32_t kDigitalPhase = 1;
    static constexpr int32_t kAnalogPhase = 2;

    TCompuLab();

    int32_t Phase = kDigitalPhase;

    TCompuLabDOutPort& Outputs() const { return static_cast<TCompuLabDOutPort&>(*SubPorts[0]); }
    TCompuLabDInPort& Inputs() const { return static_cast<TCompuLabDInPort&>(*SubPorts[1]); }
    TCompuLabAInPort& Analog() const { return static_cast<TCompuLabAInPort&>(*SubPorts[2]); }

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

// The names of the interfaces' ports, shared with the SIOS.
std::string DigitalOutputsName();
std::string DigitalInputsName();
std::string AnalogInputsName();
// 19200 baud, 8 data bits, no parity, 2 stop bits, no multimeter lines.
void InitLabInterfaceLine(TCate& comm);

void RegisterCompuLab();

}  // namespace nemrix
