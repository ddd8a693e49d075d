#include "frontpanel/elements/BT_HEX_Display.h"

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_HEX_Eingabe.h"

namespace nemrix {

TBTHexDisplay::TBTHexDisplay() {
    SetInputCount(4);
    SetOutputCount(0);
}

void TBTHexDisplay::DrawSymbol(QPainter* canvas, THexFace* face) {
    const int cy = BodyCenterY(*this);
    DrawHexSymbol(canvas, *this, face, cy - 62, cy, cy + 5);
}

void TBTHexDisplay::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    THexFace* face = face_.Get(*this);
    DrawSymbol(canvas, face);
    if (face != nullptr) ShownChar = face->LastDrawnChar();
}

void TBTHexDisplay::SimStart() {
    if (THexFace* face = face_.Get(*this)) face->SetStand(0);
}

void TBTHexDisplay::Calculate() {
    // The usual step, which calls nothing but to queue the value last: the element's value
    // attached, the input table current with no inverted input and no text source.
    TFP_Element* const element = FrontElement;
    if (element != step_.AttachedOwner()) [[unlikely]] return StepOther();
    if (element == nullptr) return;
    unsigned digit = 0;
    if (!step_.PlainInputBits(0, 4, digit)) [[unlikely]] return StepOther();
    step_.AttachedValue().SetOwn(static_cast<int>(digit));
}

void TBTHexDisplay::StepOther() {
    // The general way: an inverted or text input, links changed, a value of the upper bytes' odd
    // kinds (see TInputTable::PlainBits), or no value attached.
    if (TStepValue<int>* stand = step_.Value(*this)) {
        stand->SetOwn(static_cast<int>(step_.InputBits(*this, 0, 4)));
    } else if (FrontElement != nullptr) {
        ShowThroughFace();
    }
}

void TBTHexDisplay::ShowThroughFace() {
    THexFace* face = face_.Get(*this);
    if (face == nullptr) return;
    const int v = static_cast<int>(step_.Inputs(*this).Bits(0, 4));
    if (v != face->GetStand()) face->SetStand(v);
}

void TBTHexDisplay::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size() && i < 4; ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

std::string TBTHexDisplay::GetTypeName() const { return ByLanguage("HEX-Display", "HEX display", "Afficheur HEX"); }

void TBTHexDisplay::DrawLiveState(QPainter* canvas) {
    if (THexFace* face = face_.Get(*this)) {
        if (face->LastDrawnChar() != ShownChar) {
            ShownChar = face->LastDrawnChar();
            DrawSymbol(canvas, face);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
