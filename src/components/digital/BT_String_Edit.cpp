/*
 * Brings the text of a front panel input element onto an output pin, driven by the element's event
 * instead of a Calculate method.
 */
#include "components/digital/BT_String_Edit.h"

#include "frontpanel/elements/ElementOps.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTStrEdit::TBTStrEdit() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTStrEdit::SimStart() {
    TStrEditOps* element = ElementOps<TStrEditOps>(FrontElement);
    if (element == nullptr) return;
    // The handler holds plain pointers to this component and the element, so both must exist
    // whenever it is called.
    element->SetOnSetWert([this, element] { SetOutputText(0, element->TextValue()); });
    element->ApplyText();
}

void TBTStrEdit::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "$";
}

void TBTStrEdit::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawSymbolText(canvas, *this, "$EDT", 35, BodyCenterX(*this) - 35, BodyCenterY(*this) - 24);
}

// The literal is split because "\xE9e" would be read as one longer hex escape.
std::string TBTStrEdit::GetTypeName() const { return ByLanguage("$Eingabe", "$Edit", "$Entr\xE9" "e"); }

}  // namespace nemrix
