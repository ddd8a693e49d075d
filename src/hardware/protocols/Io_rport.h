#pragma once
// TrPort: reads 8 bits of an I/O port at each falling edge of "|CK" (see Io_wport.h).
#include "hardware/protocols/Io_wport.h"

namespace nemrix {

class TrPortDInPort : public TDInPort {
    NEMRIX_CLASS(TrPortDInPort, TDInPort)

public:
    TrPortDInPort();
    // D0..D7 := the bits of PortInByte(base).
    void MachEsJetzt() override;
};

class TrPort : public TPortRegisterInterface {
    NEMRIX_CLASS(TrPort, TPortRegisterInterface)

public:
    TrPort();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

}  // namespace nemrix
