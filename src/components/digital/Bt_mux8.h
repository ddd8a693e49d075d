#pragma once
// The 8-channel multiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTMUX8 : public TMuxBT {
    NEMRIX_CLASS(TBTMUX8, TMuxBT)

public:
    TBTMUX8();
};

}  // namespace nemrix
