#pragma once
// The loadable 8-bit binary counter (0..255): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNTL8 : public TCounterBT {
    NEMRIX_CLASS(TBTCNTL8, TCounterBT)

public:
    TBTCNTL8();
};

}  // namespace nemrix
