#pragma once
// The multiplier: E0 x E1 x ... x En-1.
#include "components/analog/ArithmeticCommon.h"

namespace nemrix {

class TBTMul : public TArithmeticCommon {
    NEMRIX_CLASS(TBTMul, TArithmeticCommon)

public:
    static constexpr int kHelpContext = 18475;

    TBTMul();

    std::string GetTypeName() const override;
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;

protected:
    const char* Sign() const override { return "*"; }
};

}  // namespace nemrix
