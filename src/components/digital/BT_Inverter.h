#pragma once
// The inverter: its output is the opposite of its one input.
// One input, no dialog; no pin labels, no state, nothing stored beyond the base record.
#include "components/digital/GateCommon.h"

namespace nemrix {

class TBTInverter : public TGateCommon {
    NEMRIX_CLASS(TBTInverter, TGateCommon)

public:
    static constexpr int kHelpContext = 18230;

    TBTInverter();

    std::string GetTypeName() const override;

protected:
    bool Function(int highInputs, int inputs) const override;
    void PaintSymbol(QPainter* canvas, int cx, int cy) override;
    bool NegatedOutput() const override { return true; }
};

}  // namespace nemrix
