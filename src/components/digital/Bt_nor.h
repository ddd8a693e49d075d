#pragma once
// The NOR gate: low when any input reads high, else high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTNor : public TGrundBT {
    NEMRIX_CLASS(TBTNor, TGrundBT)

public:
    static constexpr int kHelpContext = 18250;

    TBTNor();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
