#pragma once
// The 16-bit register: a member of the family in RegisterCommon.h.
#include "components/digital/RegisterCommon.h"

namespace nemrix {

class TBTREG16 : public TRegisterBT {
    NEMRIX_CLASS(TBTREG16, TRegisterBT)

public:
    TBTREG16();
};

}  // namespace nemrix
