#pragma once
// The loadable 4-bit binary counter (0..15): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNTL : public TCounterBT {
    NEMRIX_CLASS(TBTCNTL, TCounterBT)

public:
    TBTCNTL();
};

}  // namespace nemrix
