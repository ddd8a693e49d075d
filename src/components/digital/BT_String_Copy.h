#pragma once
// At most N characters of the text from position P (0 counts as 1); nothing when the text is
// shorter than P.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrCopy : public TTextBT {
    NEMRIX_CLASS(TBTStrCopy, TTextBT)

public:
    TBTStrCopy();
    void Calculate() override;
};

}  // namespace nemrix
