/*
 * Puts the code of the last typed character and the key state on nine outputs and lets one input
 * clear the element's text. Calculate reads the element anew in each step and remembers just the
 * previous "/CLR" level, which SimStart presets to high.
 */
#include "frontpanel/elements/BT_Tastatur.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_SetListe.h"

namespace nemrix {

TBTTastatur::TBTTastatur() {
    SetInputCount(1);
    SetOutputCount(9);
}

void TBTTastatur::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    const QColor red(0xFF, 0, 0);
    canvas->save();
    canvas->setPen(QPen(Selected ? red : SymbolColor(*this), 2));
    canvas->setBrush(Selected ? red : QColor(0xFF, 0xFF, 0xFF));
    canvas->drawRect(QRect(QPoint(cx - 50, cy - 50), QPoint(cx + 50, cy - 10)));
    canvas->restore();
    // Drawn after the box, whose fill would otherwise cover it.
    DrawGreyLabel(canvas, *this, "ASCII", -35, -45);
}

void TBTTastatur::SimStart() { LastClr = true; }

void TBTTastatur::Calculate() {
    TKeyboardFace* face = face_.Get(*this);
    const unsigned code = face != nullptr ? face->LastCharCode() : 0u;
    // Bit 0 goes to output 8 and bit 7 to output 1: "A", code 65, sets outputs 2 and 8. Higher
    // bits are dropped.
    for (int bit = 0; bit < 8; ++bit) SetOutputBool(8 - bit, ((code >> bit) & 1u) != 0);
    SetOutputBool(0, face != nullptr && face->IsKeyHeld());
    const bool clr = GetInputBool(0);
    if (!clr && LastClr && face != nullptr) face->ClearText();
    // Stored without an element too, so an edge that passes meanwhile is not made up for later.
    LastClr = clr;
}

void TBTTastatur::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "/CLR";
}

void TBTTastatur::NameOutputPins() {
    static const char* const kNames[9] = {"CLK", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"};
    for (std::size_t i = 0; i < Outputs.size() && i < 9; ++i) Outputs[i]->PinLabel = kNames[i];
}

std::string TBTTastatur::GetTypeName() const {
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one.
    return ByLanguage("ASCII\rEingabe", "ASCII\rInput", "Entr\xE9" "e\rASCII");
}

}  // namespace nemrix
