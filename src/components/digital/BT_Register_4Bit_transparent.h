#pragma once
// The 4-bit transparent latch: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG4_T : public TRegisterBT {
    NEMRIX_CLASS(TBTREG4_T, TRegisterBT)

public:
    TBTREG4_T();
};

}  // namespace nemrix
