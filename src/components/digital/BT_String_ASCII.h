#pragma once
// The code of the first character of the text, 0 for the empty text.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrASCII : public TTextBT {
    NEMRIX_CLASS(TBTStrASCII, TTextBT)

public:
    TBTStrASCII();
    void Calculate() override;
};

}  // namespace nemrix
