#pragma once
// The decade counter (0..9): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNT4D : public TCounterBT {
    NEMRIX_CLASS(TBTCNT4D, TCounterBT)

public:
    TBTCNT4D();
};

}  // namespace nemrix
