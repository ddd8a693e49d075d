/*
 * Gives TGateCommon the AND rule, a comparison of two counts: of 4 inputs, 4 high give true, 3
 * give false.
 */
#include "components/digital/Bt_And.h"

namespace nemrix {

TBTAnd::TBTAnd() : TGateCommon("AND", kHelpContext) {}

bool TBTAnd::Function(int highInputs, int inputs) const {
    return highInputs == inputs;
}

void TBTAnd::PaintSymbol(QPainter* canvas, int cx, int cy) {
    PaintAndSymbol(canvas, cx, cy);
}

std::string TBTAnd::GetTypeName() const { return "AND"; }

}  // namespace nemrix
