#pragma once
// TPIO32: the ELV PIO-32 card with 32 fixed outputs, written as two 16-bit words to base and
// base + 2, and 32 fixed inputs, read as four bytes from base .. base + 3. Its pins are named after
// the card's three connectors. A card below base address 255 is never touched.
#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

class TPIO32DOutPort : public TDOutPort {
    NEMRIX_CLASS(TPIO32DOutPort, TDOutPort)
public:
    TPIO32DOutPort();
    void MachEsJetzt() override;
};

class TPIO32DInPort : public TDInPort {
    NEMRIX_CLASS(TPIO32DInPort, TDInPort)
public:
    TPIO32DInPort();
    void MachEsJetzt() override;
};

class TPIO32 : public TTVicInterface {
    NEMRIX_CLASS(TPIO32, TTVicInterface)

public:
    TPIO32();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants base .. base + 4.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    // Above 254: "<name>: $hhhh" for base .. base + 3; otherwise "<name>: keine".
    void BuildInfoLines() override;
};

void RegisterPio32();

}  // namespace nemrix
