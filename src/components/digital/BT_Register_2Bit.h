#pragma once
// The 2-bit register: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG2 : public TRegisterBT {
    NEMRIX_CLASS(TBTREG2, TRegisterBT)

public:
    TBTREG2();
};

}  // namespace nemrix
