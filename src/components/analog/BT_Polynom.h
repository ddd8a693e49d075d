#pragma once
// The polynomial: Y = C0 + C1 X + ... + Cn-1 X^(n-1), the coefficients from inputs "C0".."C14"
// (degree 0 to 15). A fault or a result that is not finite drives 1e99.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTPolynom : public TGrundBT {
    NEMRIX_CLASS(TBTPolynom, TGrundBT)

public:
    static constexpr int kHelpContext = 18496;
    static constexpr int kMaxDegree = 15;
    static constexpr long double kFaultValue = 1e99L;

    TBTPolynom();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
