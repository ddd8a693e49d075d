#pragma once
// The 4-bit binary counter (0..15): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNT4 : public TCounterBT {
    NEMRIX_CLASS(TBTCNT4, TCounterBT)

public:
    TBTCNT4();
};

}  // namespace nemrix
