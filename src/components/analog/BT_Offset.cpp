/*
 * Adds a fixed value to its single input and draws that value, with its sign, on the body. Value
 * and ValueText come from the shared value-block base, so calculation and display draw on the same
 * base.
 */
#include "components/analog/BT_Offset.h"

#include "components/digital/GateCommon.h"

namespace nemrix {

TBTOffset::TBTOffset() : TValueBlockCommon("BIAS", kHelpContext, 0.0L) {
    SetInputCount(1);
    SetOutputCount(1);
}

std::string TBTOffset::BodyText() const {
    std::string text = ValueText();
    // Zero counts as positive and gets the plus sign; a negative value keeps the text as ValueText
    // returns it.
    if (Value >= 0.0L) text.insert(text.begin(), '+');
    return text;
}

void TBTOffset::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const std::string text = BodyText();
    constexpr int kHeight = 25;
    DrawSymbolText(canvas, *this, text.c_str(), kHeight, BodyCenterX(*this) - SymbolTextWidth(text, kHeight) / 2,
                   BodyCenterY(*this) - 14 - kHeight / 2);
}

void TBTOffset::Calculate() { SetOutputValue(0, GetInputValue(0) + Value); }

void TBTOffset::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "x";
}

void TBTOffset::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "y";
}

std::string TBTOffset::GetTypeName() const { return "Offset"; }

}  // namespace nemrix
