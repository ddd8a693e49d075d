#pragma once
// The 2-bit full adder: a member of the family in AdderCommon.h.
#include "components/digital/AdderCommon.h"

namespace nemrix {

class TBTADD2 : public TAdderBT {
    NEMRIX_CLASS(TBTADD2, TAdderBT)

public:
    TBTADD2();
};

}  // namespace nemrix
