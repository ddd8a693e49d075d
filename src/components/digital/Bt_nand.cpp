/*
 * Decides a NAND from two counts, the high inputs and all inputs, so no single pin is examined.
 */
#include "components/digital/Bt_nand.h"

namespace nemrix {

TBTNand::TBTNand() : TGateCommon("NAND", kHelpContext) {}

bool TBTNand::Function(int highInputs, int inputs) const {
    // With 3 inputs, 2 high give true and 3 high give false.
    return highInputs < inputs;
}

void TBTNand::PaintSymbol(QPainter* canvas, int cx, int cy) {
    PaintAndSymbol(canvas, cx, cy);
}

std::string TBTNand::GetTypeName() const { return "NAND"; }

}  // namespace nemrix
