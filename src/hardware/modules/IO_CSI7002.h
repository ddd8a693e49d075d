#pragma once
// TCSI7002: the ELV CSI 7002 on a COM port (38400 8O2): 8 relays R1..R8 and 8 inputs IN1..IN8, in
// the framed protocol of ElvFrames.h with the module's own escapes:
//   set relays   01 'A' b check 04   answer 04
//   read inputs  01 'D' 'E' 04       answer 01 x b ... 04
// Output and input phases alternate as with the PC-IO 16 (io_ELV_Interface.h); the first output
// phase of a run always sends. Without a COM port the first frame goes nowhere and the relays'
// port stays pending. The clearing resets the phases only.
//
// Record: the driver record, then the COM number as one raw byte.
#include <string>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TCSI7002DOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TCSI7002DOutPort, TSerialDOutPort)

public:
    TCSI7002DOutPort();
    int32_t LastSent = -1;
    bool Pending = false;
    void MachEsJetzt() override;
};

class TCSI7002DInPort : public TSerialDInPort {
    NEMRIX_CLASS(TCSI7002DInPort, TSerialDInPort)

public:
    TCSI7002DInPort();
    bool Pending = false;
    std::string Answer;  // at most 10 bytes
    void MachEsJetzt() override;
};

class TCSI7002 : public TSerialInterface {
    NEMRIX_CLASS(TCSI7002, TSerialInterface)

public:
    TCSI7002();

    int32_t Phase = 0;  // 0 outputs, 1 inputs

    TCSI7002DOutPort& Relays() const { return static_cast<TCSI7002DOutPort&>(*SubPorts[0]); }
    TCSI7002DInPort& Inputs() const { return static_cast<TCSI7002DInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
    void MachEsJetzt() override;
    // The state of the phases only; neither the port object nor the pins.
    void ClearPins() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterCSI7002();

}  // namespace nemrix
