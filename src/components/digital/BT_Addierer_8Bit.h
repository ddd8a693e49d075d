#pragma once
// The 8-bit full adder: a member of the family in AdderCommon.h.
#include "components/digital/AdderCommon.h"

namespace nemrix {

class TBTADD8 : public TAdderBT {
    NEMRIX_CLASS(TBTADD8, TAdderBT)

public:
    TBTADD8();
};

}  // namespace nemrix
