#pragma once
// The text as a pin value: a text containing "TRUE" in any case is 5, a leading "$" reads hexadecimal.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBT_Str_Value : public TTextBT {
    NEMRIX_CLASS(TBT_Str_Value, TTextBT)

public:
    TBT_Str_Value();
    void Calculate() override;
};

}  // namespace nemrix
