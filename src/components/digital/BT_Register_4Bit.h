#pragma once
// The 4-bit register: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG4 : public TRegisterBT {
    NEMRIX_CLASS(TBTREG4, TRegisterBT)

public:
    TBTREG4();
};

}  // namespace nemrix
