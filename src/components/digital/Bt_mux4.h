#pragma once
// The 4-channel multiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTMUX4 : public TMuxBT {
    NEMRIX_CLASS(TBTMUX4, TMuxBT)

public:
    TBTMUX4();
};

}  // namespace nemrix
