/*
 * Declares the subtracting variant of the shared arithmetic component; Calculate is final, so a
 * derived class cannot give the step another meaning.
 */
#pragma once
// The subtractor: E0 - E1 - ... - En-1.
#include "components/analog/ArithmeticCommon.h"

namespace nemrix {

class TBTSub : public TArithmeticCommon {
    NEMRIX_CLASS(TBTSub, TArithmeticCommon)

public:
    static constexpr int kHelpContext = 18470;

    TBTSub();

    std::string GetTypeName() const override;
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;

protected:
    const char* Sign() const override { return "-"; }
};

}  // namespace nemrix
