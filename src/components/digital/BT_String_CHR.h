#pragma once
// The one-character text whose code is the low byte of "ASC" (256 gives code 0).
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrChr : public TTextBT {
    NEMRIX_CLASS(TBTStrChr, TTextBT)

public:
    TBTStrChr();
    void Calculate() override;
};

}  // namespace nemrix
