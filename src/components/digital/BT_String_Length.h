#pragma once
// The number of characters of the text.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrLength : public TTextBT {
    NEMRIX_CLASS(TBTStrLength, TTextBT)

public:
    TBTStrLength();
    void Calculate() override;
};

}  // namespace nemrix
