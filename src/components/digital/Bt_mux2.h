#pragma once
// The 2-channel multiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTMUX2 : public TMuxBT {
    NEMRIX_CLASS(TBTMUX2, TMuxBT)

public:
    TBTMUX2();
};

}  // namespace nemrix
