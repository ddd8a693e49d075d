/*
 * Gives the arithmetic blocks their common pins, drawing and zero output at run start, while the
 * calculation itself is left to the derived class, which runs it through StepOperation.
 */
#include "components/analog/ArithmeticCommon.h"

#include "components/digital/GateCommon.h"

namespace nemrix {

TArithmeticCommon::TArithmeticCommon(const char* tag, int helpContext) {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
}

void TArithmeticCommon::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    // The offsets are fixed and do not depend on the width of the sign.
    DrawSymbolText(canvas, *this, Sign(), 80, BodyCenterX(*this) - 20, BodyCenterY(*this) - 50);
}

int TArithmeticCommon::EditProperties() { return EditInputCount(*this); }

void TArithmeticCommon::SimStart() { SetOutputValue(0, 0.0L); }

void TArithmeticCommon::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TArithmeticCommon::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

}  // namespace nemrix
