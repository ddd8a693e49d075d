#pragma once
// The divider: E0 / E1 / ... / En-1, left to right. A divisor of exactly 0 drives +1e12 and ends
// the step without reading the remaining inputs.
#include "components/analog/ArithmeticCommon.h"

namespace nemrix {

class TBTDiv : public TArithmeticCommon {
    NEMRIX_CLASS(TBTDiv, TArithmeticCommon)

public:
    static constexpr int kHelpContext = 18480;
    static constexpr long double kDivisionByZeroValue = 1e12L;

    TBTDiv();

    std::string GetTypeName() const override;
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;

protected:
    const char* Sign() const override { return "/"; }
};

}  // namespace nemrix
