#pragma once
// The NOR gate: low when any input reads high, else high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "components/digital/GateCommon.h"

namespace nemrix {

class TBTNor : public TGateCommon {
    NEMRIX_CLASS(TBTNor, TGateCommon)

public:
    static constexpr int kHelpContext = 18250;

    TBTNor();

    std::string GetTypeName() const override;

protected:
    bool Function(int highInputs, int inputs) const override;
    void PaintSymbol(QPainter* canvas, int cx, int cy) override;
    bool NegatedOutput() const override { return true; }
};

}  // namespace nemrix
