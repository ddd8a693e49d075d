#pragma once
// The 8-bit binary counter (0..255): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNT8 : public TCounterBT {
    NEMRIX_CLASS(TBTCNT8, TCounterBT)

public:
    TBTCNT8();
};

}  // namespace nemrix
