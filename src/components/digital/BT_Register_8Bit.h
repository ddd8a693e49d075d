#pragma once
// The 8-bit register: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG8 : public TRegisterBT {
    NEMRIX_CLASS(TBTREG8, TRegisterBT)

public:
    TBTREG8();
};

}  // namespace nemrix
