#pragma once
// The NAND gate: low when every input reads high, else high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTNand : public TGrundBT {
    NEMRIX_CLASS(TBTNand, TGrundBT)

public:
    static constexpr int kHelpContext = 18240;

    TBTNand();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
