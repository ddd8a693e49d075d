#pragma once
// Byte-wise, case-sensitive comparison of "$A" with "$B" (a proper prefix is the smaller text).
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrCompare : public TTextBT {
    NEMRIX_CLASS(TBTStrCompare, TTextBT)

public:
    TBTStrCompare();
    void Calculate() override;
};

}  // namespace nemrix
