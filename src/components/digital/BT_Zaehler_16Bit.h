#pragma once
// The 16-bit binary counter (0..65535): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNT16 : public TCounterBT {
    NEMRIX_CLASS(TBTCNT16, TCounterBT)

public:
    TBTCNT16();
};

}  // namespace nemrix
