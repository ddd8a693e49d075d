#pragma once
// The 8-bit transparent latch: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG8_T : public TRegisterBT {
    NEMRIX_CLASS(TBTREG8_T, TRegisterBT)

public:
    TBTREG8_T();
};

}  // namespace nemrix
