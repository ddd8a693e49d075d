#pragma once
// The 16-bit transparent latch: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG16_T : public TRegisterBT {
    NEMRIX_CLASS(TBTREG16_T, TRegisterBT)

public:
    TBTREG16_T();
};

}  // namespace nemrix
