#pragma once
// Removes the characters with codes 0..32 at the start ("L" high) and at the end ("R" high).
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrTrim : public TTextBT {
    NEMRIX_CLASS(TBTStrTrim, TTextBT)

public:
    TBTStrTrim();
    void Calculate() override;
};

}  // namespace nemrix
