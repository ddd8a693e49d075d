#pragma once
// TELVInterface: the ELV PC-IO 16 on a COM port (38400 8O2): 16 outputs OA0..OA7, OB0..OB7 and
// 16 inputs IA0..IA7, IB0..IB7, in the framed protocol of ElvFrames.h:
//   reset        01 'S' 'R' 04              answer 04
//   set outputs  01 'C' low high check 04   answer 04
//   read inputs  01 'F' 'G' 04              answer 01 x low high ... 04
// The driver alternates between an output phase (the outputs are sent when they changed, then
// their acknowledgement awaited) and an input phase (request, then the answer collected up to its
// EOT), at most one transfer part per step. The output port sends the reset frame at run start;
// the first output phase waits for its acknowledgement. Nothing happens without a COM port.
//
// Record: the driver record, then the COM number as one raw byte.
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TELVInterfaceDOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TELVInterfaceDOutPort, TSerialDOutPort)

public:
    TELVInterfaceDOutPort();
    bool Pending = false;
    int32_t LastSent = -1;  // -1: nothing sent in this run
    void MachEsJetzt() override;
    void SimStart() override;
};

class TELVInterfaceDInPort : public TSerialDInPort {
    NEMRIX_CLASS(TELVInterfaceDInPort, TSerialDInPort)

public:
    TELVInterfaceDInPort();
    bool Pending = false;
    std::string Answer;  // at most 10 bytes
    void MachEsJetzt() override;
};

class TELVInterface : public TSerialInterface {
    NEMRIX_CLASS(TELVInterface, TSerialInterface)

public:
    TELVInterface();

    int32_t Phase = 1;  // 0 outputs, 1 inputs

    TELVInterfaceDOutPort& Outputs() const { return static_cast<TELVInterfaceDOutPort&>(*SubPorts[0]); }
    TELVInterfaceDInPort& Inputs() const { return static_cast<TELVInterfaceDInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void MachEsJetzt() override;
    // The module keeps its outputs: the clearing does nothing.
    void ClearPins() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

// 38400 baud, 8 data bits, odd parity, 2 stop bits, no multimeter lines.
void InitElvModuleLine(TCate& comm);

void RegisterELVInterface();

}  // namespace nemrix
