#pragma once
// The 8-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREG8 : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREG8, TShiftRegisterBT)

public:
    TBTSREG8();
};

}  // namespace nemrix
