#pragma once
// The 16-channel demultiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTDMUX16 : public TDemuxBT {
    NEMRIX_CLASS(TBTDMUX16, TDemuxBT)

public:
    TBTDMUX16();
};

}  // namespace nemrix
