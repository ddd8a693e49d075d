#pragma once
// Concatenation of the texts of 2 to 16 inputs "$1".."$n" in pin order; the input count is set in
// the input-count dialog and restored from the component base record.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrPlus : public TTextBT {
    NEMRIX_CLASS(TBTStrPlus, TTextBT)

public:
    TBTStrPlus();
    void Calculate() override;
    void NameInputPins() override;
    int EditProperties() override;
};

}  // namespace nemrix
