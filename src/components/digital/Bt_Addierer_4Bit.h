#pragma once
// The 4-bit full adder: a member of the family in AdderCommon.h.
#include "components/digital/AdderCommon.h"

namespace nemrix {

class TBTADD4 : public TAdderBT {
    NEMRIX_CLASS(TBTADD4, TAdderBT)

public:
    TBTADD4();
};

}  // namespace nemrix
