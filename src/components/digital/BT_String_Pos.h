#pragma once
// The position of the first "$S" in "$M" (byte-wise), 0 when absent or when "$S" is empty.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrPos : public TTextBT {
    NEMRIX_CLASS(TBTStrPos, TTextBT)

public:
    TBTStrPos();
    void Calculate() override;
};

}  // namespace nemrix
