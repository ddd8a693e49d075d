#pragma once
// The OR gate: high when any input reads high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTOr : public TGrundBT {
    NEMRIX_CLASS(TBTOr, TGrundBT)

public:
    static constexpr int kHelpContext = 18245;

    TBTOr();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
