/*
 * Runs the duo LED component, which combines two input levels into one status and passes it to the
 * element when it differs from LastStatus. The symbol follows the status read back from the
 * element, tracked apart in ShownStatus.
 */
#include "frontpanel/elements/BT_Led_Duo.h"

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_LED.h"

namespace nemrix {

TBTDuoLED::TBTDuoLED() {
    SetInputCount(2);
    SetOutputCount(0);
}

void TBTDuoLED::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    TLedFace* face = face_.Get(*this);
    DrawLedSymbol(canvas, *this, ShowStates && face != nullptr ? face->GetLEDColor() : TBTLed::kGrey);
}

void TBTDuoLED::Calculate() {
    TLedFace* face = face_.Get(*this);
    if (face == nullptr) return;
    const int status = (GetInputBool(0) ? 1 : 0) + (GetInputBool(1) ? 2 : 0);
    if (status != LastStatus) {
        face->SetDuoLEDStatus(status);
        LastStatus = status;
    }
}

void TBTDuoLED::SimStart() {
    if (TLedFace* face = face_.Get(*this)) face->SetEingeschaltet(false);
    // Matches the element just switched off: with both inputs low, the first step passes nothing.
    LastStatus = 0;
}

void TBTDuoLED::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    // Calculate yields 0 to 3, so -1 makes the next step pass its status on, even a 0.
    LastStatus = -1;  // no status
}

void TBTDuoLED::NameInputPins() {
    if (Inputs.size() >= 2) {
        Inputs[0]->PinLabel = "L1";
        Inputs[1]->PinLabel = "L2";
    }
}

std::string TBTDuoLED::GetTypeName() const { return ByLanguage("Duo-LED", "Duo-LED", "Led double"); }

void TBTDuoLED::DrawLiveState(QPainter* canvas) {
    if (TLedFace* face = face_.Get(*this)) {
        const int status = face->GetDuoLEDStatus();
        // The status is compared rather than the colour, so the lamp is redrawn once for each
        // status change.
        if (status != ShownStatus) {
            ShownStatus = status;
            DrawLedSymbol(canvas, *this, ShowStates ? face->GetLEDColor() : TBTLed::kGrey);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
