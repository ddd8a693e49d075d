/*
 * Decides a NOR from the count of high inputs alone and shares its symbol painting with the OR
 * gate.
 */
#include "components/digital/Bt_nor.h"

namespace nemrix {

TBTNor::TBTNor() : TGateCommon("NOR", kHelpContext) {}

bool TBTNor::Function(int highInputs, int /*inputs*/) const {
    return highInputs == 0;
}

void TBTNor::PaintSymbol(QPainter* canvas, int cx, int cy) {
    PaintOrSymbol(canvas, cx, cy);
}

std::string TBTNor::GetTypeName() const { return "NOR"; }

}  // namespace nemrix
