#pragma once
// The loadable 16-bit binary counter (0..65535): a member of the family in CounterCommon.h.
#include "components/digital/CounterCommon.h"

namespace nemrix {

class TBTCNTL16 : public TCounterBT {
    NEMRIX_CLASS(TBTCNTL16, TCounterBT)

public:
    TBTCNTL16();
};

}  // namespace nemrix
