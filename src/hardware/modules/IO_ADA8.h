#pragma once
// TADA8: the ELV ADA8 card, eight 8-bit D/A outputs and eight 8-bit A/D inputs. Registers: base
// (writing 0 starts a conversion, reading gives its result), D/A data at base + 2, control at
// base + 3 (bits 0..2 D/A channel, bits 3..5 A/D multiplexer channel, bit 6 D/A load). Every write
// of the control register goes through one shadow byte per base address: the drivers of one card
// share the multiplexer and load bits, a second card at another address keeps its own.
// The output port latches one channel over two steps (load bit set with the value, then cleared);
// the input port converts all eight channels in every step, with spin waits of 0.1 and 0.3 ms.
#include "hardware/modules/AdaCardCommon.h"

namespace nemrix {

class TADA8AOutPort : public TAOutPort {
    NEMRIX_CLASS(TADA8AOutPort, TAOutPort)
public:
    TADA8AOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

    int Channel = 0;
    bool LoadPhase = false;  // the next step clears the load bit
};

class TADA8AInPort : public TAInPort {
    NEMRIX_CLASS(TADA8AInPort, TAInPort)
public:
    TADA8AInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    int Channel = 0;
};

class TADA8 : public TAdaCardInterface {
    NEMRIX_CLASS(TADA8, TAdaCardInterface)

public:
    TADA8();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

// The control shadow of the card at the base address (0 until a driver writes it).
uint8_t& Ada8ControlShadow(uint16_t base);
void ClearAda8ControlShadows();

void RegisterAda8();

}  // namespace nemrix
