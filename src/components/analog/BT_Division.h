#pragma once
// The divider: E0 / E1 / ... / En-1, left to right. A divisor of exactly 0 drives +1e12 and ends
// the step without reading the remaining inputs.
// 2 to 16 inputs "E0".."E15" (the input-count dialog), output "A"; analog values in extended
// precision; no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTDiv : public TGrundBT {
    NEMRIX_CLASS(TBTDiv, TGrundBT)

public:
    static constexpr int kHelpContext = 18480;
    static constexpr long double kDivisionByZeroValue = 1e12L;

    TBTDiv();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
