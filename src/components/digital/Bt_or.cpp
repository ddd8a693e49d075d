/*
 * Decides an OR from the count of high inputs alone, whatever the gate's width, and uses the
 * shared OR symbol.
 */
#include "components/digital/Bt_or.h"

namespace nemrix {

TBTOr::TBTOr() : TGateCommon("OR", kHelpContext) {}

bool TBTOr::Function(int highInputs, int /*inputs*/) const {
    return highInputs > 0;
}

void TBTOr::PaintSymbol(QPainter* canvas, int cx, int cy) {
    PaintOrSymbol(canvas, cx, cy);
}

std::string TBTOr::GetTypeName() const { return "OR"; }

}  // namespace nemrix
