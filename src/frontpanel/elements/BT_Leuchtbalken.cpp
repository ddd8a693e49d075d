/*
 * Draws a small two-coloured bar as the component's symbol and forwards its single input to the
 * linked bar element. Calculate hands the value on through track_, which remembers the last one
 * passed. SimStart and SetFrontElement reset that memory, so the following step passes its value
 * afresh.
 */
#include "frontpanel/elements/BT_Leuchtbalken.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "frontpanel/elements/BT_LEDbar.h"

namespace nemrix {

TBTLeuchtbalken::TBTLeuchtbalken() {
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTLeuchtbalken::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2 - 14;
    canvas->save();
    canvas->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    canvas->setBrush(QColor(0, 0xFF, 0));
    // A QRect built from two points includes both corners, so green is 45 columns wide and red 15,
    // starting in the column right after it.
    canvas->drawRect(QRect(QPoint(cx - 30, cy - 8), QPoint(cx + 14, cy + 7)));
    canvas->setBrush(QColor(0xFF, 0, 0));
    canvas->drawRect(QRect(QPoint(cx + 15, cy - 8), QPoint(cx + 29, cy + 7)));
    canvas->restore();
}

void TBTLeuchtbalken::Calculate() {
    PassBarValue<false>(*this, track_, input_);
}

void TBTLeuchtbalken::SimStart() {
    track_.Keep().SetLast(TBarKeep::kNoValue);
    if (TBarFace* face = track_.Get(*this)) face->ClearAtOnce();
}

void TBTLeuchtbalken::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    track_.Keep().SetLast(TBarKeep::kNoValue);
}

void TBTLeuchtbalken::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

std::string TBTLeuchtbalken::GetTypeName() const {
    return ByLanguage("Leuchtbalken", "Luminous row", "Rampe lumineuse");
}

}  // namespace nemrix
