#pragma once
// The 4-bit magnitude comparator: a member of the family in AdderCommon.h.
#include "components/digital/AdderCommon.h"

namespace nemrix {

class TBTVGL4 : public TComparatorBT {
    NEMRIX_CLASS(TBTVGL4, TComparatorBT)

public:
    TBTVGL4();
};

}  // namespace nemrix
