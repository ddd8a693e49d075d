#pragma once
// The 16-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREG16 : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREG16, TShiftRegisterBT)

public:
    TBTSREG16();
};

}  // namespace nemrix
