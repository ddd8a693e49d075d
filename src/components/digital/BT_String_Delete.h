#pragma once
// Removes N characters from position P; P 0 passes the text, a position beyond the end removes
// nothing.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrDelete : public TTextBT {
    NEMRIX_CLASS(TBTStrDelete, TTextBT)

public:
    TBTStrDelete();
    void Calculate() override;
};

}  // namespace nemrix
