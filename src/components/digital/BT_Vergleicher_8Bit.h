#pragma once
// The 8-bit magnitude comparator: a member of the family in AdderCommon.h.
#include "components/digital/AdderCommon.h"

namespace nemrix {

class TBTVGL8 : public TComparatorBT {
    NEMRIX_CLASS(TBTVGL8, TComparatorBT)

public:
    TBTVGL8();
};

}  // namespace nemrix
