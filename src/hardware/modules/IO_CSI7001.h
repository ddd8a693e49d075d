#pragma once
// TCSI7001: the ELV CSI 7001 on the parallel port: 8 relays on the data lines and 8 opto-coupler
// inputs shifted in one at a time through the ACK line (low = input high), with a load pulse on
// control bit 1 and a clock pulse on control bit 0 (read back, or-ed and and-ed; the and-masks also
// clear control bits 4 to 7). The first bit shifted in is IN8, the last IN1. Both ports are served
// in every step; the address rows, port access, warning and info lines are the parallel port's.
#include "hardware/framework/Io_lpt.h"

namespace nemrix {

class TCSI7001DOutPort : public TDOutPort {
    NEMRIX_CLASS(TCSI7001DOutPort, TDOutPort)
public:
    TCSI7001DOutPort();
    void MachEsJetzt() override;
    // Records of earlier versions carried a strobe pin "STR": it is dropped.
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

class TCSI7001DInPort : public TDInPort {
    NEMRIX_CLASS(TCSI7001DInPort, TDInPort)
public:
    TCSI7001DInPort();
    void MachEsJetzt() override;
};

class TCSI7001 : public TLPTInterface {
    NEMRIX_CLASS(TCSI7001, TLPTInterface)

public:
    TCSI7001();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterCsi7001();

}  // namespace nemrix
