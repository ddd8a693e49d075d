#pragma once
// Inserts "$Ins" before position "Pos" (0 counts as 1, beyond the end appends).
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrInsert : public TTextBT {
    NEMRIX_CLASS(TBTStrInsert, TTextBT)

public:
    TBTStrInsert();
    void Calculate() override;
};

}  // namespace nemrix
