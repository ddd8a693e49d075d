#pragma once
// "a".."z" to capitals ("U/L" high) or "A".."Z" to small letters (low); nothing else changes.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrUpper : public TTextBT {
    NEMRIX_CLASS(TBTStrUpper, TTextBT)

public:
    TBTStrUpper();
    void Calculate() override;
};

}  // namespace nemrix
