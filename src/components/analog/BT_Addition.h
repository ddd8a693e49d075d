/*
 * Binds the shared arithmetic base to summation: pins, dialog and drawing are inherited, and the
 * class adds its step, compact form, name and sign.
 */
#pragma once
// The adder: E0 + E1 + ... + En-1.
#include "components/analog/ArithmeticCommon.h"

namespace nemrix {

class TBTAdd : public TArithmeticCommon {
    NEMRIX_CLASS(TBTAdd, TArithmeticCommon)

public:
    static constexpr int kHelpContext = 18465;

    TBTAdd();

    std::string GetTypeName() const override;
    void Calculate() final;
    bool CompactForm(TCompactForm& form) const override;

protected:
    const char* Sign() const override { return "+"; }
};

}  // namespace nemrix
