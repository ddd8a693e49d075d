/*
 * Computes odd parity from the number of high inputs that TGateCommon passes in, and draws the
 * gate's symbol.
 */
#include "components/digital/Bt_exor.h"

namespace nemrix {

TBTExor::TBTExor() : TGateCommon("EXOR", kHelpContext) {}

bool TBTExor::Function(int highInputs, int /*inputs*/) const {
    // The lowest bit of the count is the parity: 3 high inputs give true, 2 give false.
    return (highInputs & 1) != 0;
}

void TBTExor::PaintSymbol(QPainter* canvas, int cx, int cy) {
    DrawSymbolText(canvas, *this, "1", 60, cx - 5, cy - 30);
    DrawSymbolText(canvas, *this, "=", 40, cx - 28, cy - 20);
}

std::string TBTExor::GetTypeName() const { return "EXOR"; }

}  // namespace nemrix
