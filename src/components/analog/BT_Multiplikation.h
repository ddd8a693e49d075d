#pragma once
// The multiplier: E0 x E1 x ... x En-1.
// 2 to 16 inputs "E0".."E15" (the input-count dialog), output "A"; analog values in extended
// precision; no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTMul : public TGrundBT {
    NEMRIX_CLASS(TBTMul, TGrundBT)

public:
    static constexpr int kHelpContext = 18475;

    TBTMul();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
