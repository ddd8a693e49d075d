#pragma once
// TIO88: the ELV IO88 on a COM port (9600 8E1, DTR raised and RTS dropped), 8 outputs DO0..DO7 and
// 8 inputs DI0..DI7 in the frames of the USB module UIO88 (IO_ELV_UIO88.h). The driver serves the
// input port and the output port in turn, the input port first; each port waits 10 ms inside
// TIOPort::Delay without processing events, also when it sent nothing:
//   input port   sends STX 'I' ETX, waits, then takes every waiting byte; each ETX ends a reply
//   output port  sends the output frame when the byte changed (the first step of a run always
//                sends), then waits
//
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>

#include "hardware/framework/IO_srial.h"
#include "hardware/modules/IO_ELV_UIO88.h"

namespace nemrix {

class TIO88DOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TIO88DOutPort, TSerialDOutPort)
public:
    TIO88DOutPort();
    uint16_t LastSent = 0xFFFF;  // $FFFF from the run start on: no byte equals it
    void MachEsJetzt() override;
    void SimStart() override;
};

class TIO88DInPort : public TSerialDInPort {
    NEMRIX_CLASS(TIO88DInPort, TSerialDInPort)
public:
    TIO88DInPort();
    TUio88Reply Reply;
    void MachEsJetzt() override;
    void SimStart() override;
};

class TIO88 : public TSerialInterface {
    NEMRIX_CLASS(TIO88, TSerialInterface)
public:
    static constexpr double kWaitMs = 10.0;

    TIO88();

    TIO88DOutPort& Outputs() const { return static_cast<TIO88DOutPort&>(*SubPorts[0]); }
    TIO88DInPort& Inputs() const { return static_cast<TIO88DInPort&>(*SubPorts[1]); }
    bool ServeOutputs = false;  // which port the next step serves

    void MachEsJetzt() override;
    void SimStart() override;
    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterIO88();

}  // namespace nemrix
