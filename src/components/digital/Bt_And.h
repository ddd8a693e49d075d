#pragma once
// The AND gate: high when every input reads high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTAnd : public TGrundBT {
    NEMRIX_CLASS(TBTAnd, TGrundBT)

public:
    static constexpr int kHelpContext = 18235;

    TBTAnd();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
