#pragma once
// The 4-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREG : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREG, TShiftRegisterBT)

public:
    TBTSREG();
};

}  // namespace nemrix
