#pragma once
// What the two ELV converter cards share: the base-address row, the port range base .. base + 6,
// the pins "Kanal n", and the names of their analogue ports. Their ports do nothing while the base
// address is 0.
#include <string>

#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

// Eight pins "Kanal n" / "Channel n" / "Canal n" labelled prefix + n (n = 0..7).
void AddAdaChannelPins(TIOPort& port, const std::string& labelPrefix, long double rangeMin, long double rangeMax,
                       bool rangeEditable, uint16_t rawMax);

// The driver side both cards share.
class TAdaCardInterface : public TTVicInterface {
    NEMRIX_CLASS(TAdaCardInterface, TTVicInterface)

public:
    static constexpr uint16_t kDefaultBaseAddress = 0x300;

    // Grants base .. base + 6.
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
};

}  // namespace nemrix
