/*
 * Passes one of two inputs to the output: link_ tells whether the switch is on, and Calculate
 * copies the matching input without comparing it with an earlier one, so SimStart has no last
 * value to reset.
 */
#include "frontpanel/elements/Bt_Schalter_Analog_1.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTAnalogSchalter::TBTAnalogSchalter() {
    SetInputCount(2);
    SetOutputCount(1);
}

void TBTAnalogSchalter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawChangeOverContact(canvas, *this, link_.ShownState, HasActuator(), true);
}

void TBTAnalogSchalter::Calculate() {
    SetOutputValue(0, link_.State(*this) ? GetInputValue(1) : GetInputValue(0));
}

void TBTAnalogSchalter::SimStart() {}

void TBTAnalogSchalter::NameInputPins() {
    if (Inputs.size() >= 2) {
        Inputs[0]->PinLabel = "E0";
        Inputs[1]->PinLabel = "E1";
    }
}

void TBTAnalogSchalter::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTAnalogSchalter::GetTypeName() const {
    // The literal breaks after \xE9 because the hex escape would otherwise take the following e as
    // another digit.
    return ByLanguage("Schalter\r2 Eing\xE4nge", "Switch\r2 inputs", "Commutateur\r2 Entr\xE9" "es");
}

void TBTAnalogSchalter::DrawLiveState(QPainter* canvas) {
    link_.DrawLiveState(*this, canvas);
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
