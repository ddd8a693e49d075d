#pragma once
// The AND gate: high when every input reads high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "components/digital/GateCommon.h"

namespace nemrix {

class TBTAnd : public TGateCommon {
    NEMRIX_CLASS(TBTAnd, TGateCommon)

public:
    static constexpr int kHelpContext = 18235;

    TBTAnd();

    std::string GetTypeName() const override;

protected:
    bool Function(int highInputs, int inputs) const override;
    void PaintSymbol(QPainter* canvas, int cx, int cy) override;
};

}  // namespace nemrix
