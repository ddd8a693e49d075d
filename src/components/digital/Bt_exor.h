#pragma once
// The EXOR gate: high when an odd number of inputs read high (odd parity; for two inputs the
// exclusive or).
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTExor : public TGrundBT {
    NEMRIX_CLASS(TBTExor, TGrundBT)

public:
    static constexpr int kHelpContext = 18255;

    TBTExor();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
