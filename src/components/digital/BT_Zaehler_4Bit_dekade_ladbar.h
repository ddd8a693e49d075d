#pragma once
// The loadable decade counter (0..9; a load of 10..15 is taken unchecked): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNTLD : public TCounterBT {
    NEMRIX_CLASS(TBTCNTLD, TCounterBT)

public:
    TBTCNTLD();
};

}  // namespace nemrix
