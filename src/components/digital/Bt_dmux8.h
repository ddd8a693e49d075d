#pragma once
// The 8-channel demultiplexer: a member of the family in MuxCommon.h.
#include "components/digital/MuxCommon.h"

namespace nemrix {

class TBTDMUX8 : public TDemuxBT {
    NEMRIX_CLASS(TBTDMUX8, TDemuxBT)

public:
    TBTDMUX8();
};

}  // namespace nemrix
