/*
 * An inverter made as a one-input gate: Function gives true while fewer inputs are high than
 * exist, so 0 of 1 gives true and 1 of 1 false.
 */
#include "components/digital/BT_Inverter.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTInverter::TBTInverter() : TGateCommon("INV", kHelpContext, 1) {}

bool TBTInverter::Function(int highInputs, int inputs) const {
    return highInputs < inputs;  // its one input low
}

void TBTInverter::PaintSymbol(QPainter* canvas, int cx, int cy) {
    DrawSymbolText(canvas, *this, "1", 48, cx - 10, cy - 34);
}

std::string TBTInverter::GetTypeName() const { return ByLanguage("Inverter", "Inverter", "Inverseur"); }

}  // namespace nemrix
