#pragma once
// The 4-channel demultiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTDMUX4 : public TDemuxBT {
    NEMRIX_CLASS(TBTDMUX4, TDemuxBT)

public:
    TBTDMUX4();
};

}  // namespace nemrix
