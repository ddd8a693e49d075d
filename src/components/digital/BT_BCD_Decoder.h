#pragma once
// The BCD decoder: "Dj" is high when "B0".."B3" (bit 0 first) give j, for j = 0..9; 10..15 leave
// every output low. All ten outputs are high at the start.
#include "components/digital/DigitalCommon.h"

namespace nemrix {

class TBTBCDDekoder : public TFamilyMemberBT {
    NEMRIX_CLASS(TBTBCDDekoder, TFamilyMemberBT)

public:
    TBTBCDDekoder();
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
};

}  // namespace nemrix
