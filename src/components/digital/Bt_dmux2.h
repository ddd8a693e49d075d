#pragma once
// The 2-channel demultiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTDMUX2 : public TDemuxBT {
    NEMRIX_CLASS(TBTDMUX2, TDemuxBT)

public:
    TBTDMUX2();
};

}  // namespace nemrix
