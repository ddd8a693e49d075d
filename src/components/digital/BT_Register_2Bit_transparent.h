#pragma once
// The 2-bit transparent latch: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG2_T : public TRegisterBT {
    NEMRIX_CLASS(TBTREG2_T, TRegisterBT)

public:
    TBTREG2_T();
};

}  // namespace nemrix
