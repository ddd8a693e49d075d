#pragma once
// TwPort16: writes 16 bits to an I/O port at each falling edge of "|CK" (see Io_wport.h).
#include "hardware/protocols/Io_wport.h"

namespace nemrix {

class TwPort16DOutPort : public TDOutPort {
    NEMRIX_CLASS(TwPort16DOutPort, TDOutPort)

public:
    TwPort16DOutPort();
    // PortOutWord(base, D0..D15).
    void MachEsJetzt() override;
};

class TwPort16 : public TPortRegisterInterface {
    NEMRIX_CLASS(TwPort16, TPortRegisterInterface)

public:
    TwPort16();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

}  // namespace nemrix
