/*
 * Provides a constant logic high without any work per step: there is no Calculate here, and
 * SimStart sets the output once.
 */
#include "components/analog/BT_VCC.h"

#include "components/digital/GateCommon.h"

namespace nemrix {

TBTVcc::TBTVcc() {
    SetInputCount(0);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag.clear();
    HelpContext = kHelpContext;
}

void TBTVcc::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "+", 80, BodyCenterX(*this) - 22, BodyCenterY(*this) - 38);
}

// Has to be repeated at each run start, as nothing else in this class writes the output.
void TBTVcc::SimStart() { SetOutputBool(0, true); }

void TBTVcc::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTVcc::GetTypeName() const { return "Vcc (+5V)"; }

}  // namespace nemrix
