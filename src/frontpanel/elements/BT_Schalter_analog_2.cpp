/*
 * Routes one input value to one of two outputs by the element's state. Calculate works without any
 * memory of earlier steps; the remembered state in link_ serves the drawing.
 */
#include "frontpanel/elements/BT_Schalter_analog_2.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTAnalogSchalter2::TBTAnalogSchalter2() {
    SetInputCount(1);
    SetOutputCount(2);
}

void TBTAnalogSchalter2::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawChangeOverContact(canvas, *this, link_.ShownState, HasActuator(), false);
}

void TBTAnalogSchalter2::Calculate() {
    const long double v = GetInputValue(0);
    // An input of 3.2 gives 3.2 and 0 when on, and 0 and 3.2 when off or without an element.
    if (link_.State(*this)) {
        SetOutputValue(0, v);
        SetOutputValue(1, 0.0L);
    } else {
        SetOutputValue(0, 0.0L);
        SetOutputValue(1, v);
    }
}

// Calculate keeps nothing between steps, so there is no state to reset here.
void TBTAnalogSchalter2::SimStart() {}

void TBTAnalogSchalter2::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

void TBTAnalogSchalter2::NameOutputPins() {
    if (Outputs.size() >= 2) {
        Outputs[0]->PinLabel = "A1";
        Outputs[1]->PinLabel = "A0";
    }
}

std::string TBTAnalogSchalter2::GetTypeName() const {
    return ByLanguage("Schalter\r2 Ausg\xE4nge", "Switch\r2 outputs", "Interrupteur\r2 Sorties");
}

void TBTAnalogSchalter2::DrawLiveState(QPainter* canvas) {
    link_.DrawLiveState(*this, canvas);
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
