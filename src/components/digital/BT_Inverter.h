#pragma once
// The inverter: its output is the opposite of its one input.
// One input, no dialog; no pin labels, no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTInverter : public TGrundBT {
    NEMRIX_CLASS(TBTInverter, TGrundBT)

public:
    static constexpr int kHelpContext = 18230;

    TBTInverter();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
