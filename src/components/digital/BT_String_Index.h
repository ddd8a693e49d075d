#pragma once
// The character at position "[i]", or the empty text outside the text.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrIndex : public TTextBT {
    NEMRIX_CLASS(TBTStrIndex, TTextBT)

public:
    TBTStrIndex();
    void Calculate() override;
};

}  // namespace nemrix
