#pragma once
// TrPort16: reads 16 bits of an I/O port at each falling edge of "|CK" (see Io_wport.h).
#include "hardware/protocols/Io_wport.h"

namespace nemrix {

class TrPort16DInPort : public TDInPort {
    NEMRIX_CLASS(TrPort16DInPort, TDInPort)

public:
    TrPort16DInPort();
    // D0..D15 := the bits of PortInWord(base).
    void MachEsJetzt() override;
};

class TrPort16 : public TPortRegisterInterface {
    NEMRIX_CLASS(TrPort16, TPortRegisterInterface)

public:
    TrPort16();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

}  // namespace nemrix
