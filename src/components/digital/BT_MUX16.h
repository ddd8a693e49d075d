#pragma once
// The 16-channel multiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTMUX16 : public TMuxBT {
    NEMRIX_CLASS(TBTMUX16, TMuxBT)

public:
    TBTMUX16();
};

}  // namespace nemrix
