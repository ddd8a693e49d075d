#pragma once
// The EXOR gate: high when an odd number of inputs read high (odd parity; for two inputs the
// exclusive or).
// 2 to 16 inputs (the input-count dialog); no pin labels, no state, nothing stored beyond the base record.
#include "components/digital/GateCommon.h"

namespace nemrix {

class TBTExor : public TGateCommon {
    NEMRIX_CLASS(TBTExor, TGateCommon)

public:
    static constexpr int kHelpContext = 18255;

    TBTExor();

    std::string GetTypeName() const override;

protected:
    bool Function(int highInputs, int inputs) const override;
    void PaintSymbol(QPainter* canvas, int cx, int cy) override;
};

}  // namespace nemrix
