#pragma once
// The OR gate: high when any input reads high.
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "components/digital/GateCommon.h"

namespace nemrix {

class TBTOr : public TGateCommon {
    NEMRIX_CLASS(TBTOr, TGateCommon)

public:
    static constexpr int kHelpContext = 18245;

    TBTOr();

    std::string GetTypeName() const override;

protected:
    bool Function(int highInputs, int inputs) const override;
    void PaintSymbol(QPainter* canvas, int cx, int cy) override;
};

}  // namespace nemrix
