#pragma once
// TWatchdogRel: the HYGROSENS relay card with watchdog on a PC parallel port (data register B: the
// relay byte, bit n = relay n + 1; status B + 1: the four mains inputs; control B + 2: bit 0 the
// strobe). During a run the relay byte is written and strobed (1, a 2 ms wait with board steps, 0)
// on every step that comes more than 5 ms after the last write, changed or not: the card's watchdog
// drops the relays when the strobes stop. Inputs 1 .. 4 are status bits 5, 4, not 7 and 3. A base
// address below 255 touches no register.
#include <cstdint>

#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

class TWatchdogRelOutPort : public TDOutPort {
    NEMRIX_CLASS(TWatchdogRelOutPort, TDOutPort)
public:
    static constexpr uint32_t kRewriteAfterMs = 5;

    TWatchdogRelOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint32_t LastWrite = 0;  // millisecond tick of the last write
};

class TWatchdogRelInPort : public TDInPort {
    NEMRIX_CLASS(TWatchdogRelInPort, TDInPort)
public:
    TWatchdogRelInPort();
    void MachEsJetzt() override;
};

class TWatchdogRel : public TTVicInterface {
    NEMRIX_CLASS(TWatchdogRel, TTVicInterface)

public:
    static constexpr int kHelpContext = 37000;

    TWatchdogRel();

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Grants B .. B + 3.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
};

void RegisterWatchdogRel();

}  // namespace nemrix
