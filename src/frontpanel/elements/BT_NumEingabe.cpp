/*
 * Brings a numeric panel element's value to output 0 by callback instead of by polling. SimStart
 * registers ValueSet with the element, and each take-over then runs it to copy the value across.
 * DrawSymbol paints the field, with the element's own text while states are shown, and
 * DrawLiveState repaints it when that text differs from ShownText.
 */
#include "frontpanel/elements/BT_NumEingabe.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

TBTNumEingabe::TBTNumEingabe() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTNumEingabe::SimStart() {
    TNumInputOps* element = ElementOps<TNumInputOps>(FrontElement);
    if (element == nullptr) return;
    // Registered before ApplyValue, so that the take-over made by that call already reaches the
    // output. The lambda holds this, so it may run only while the component exists.
    element->SetOnSetWert([this] { ValueSet(); });
    element->ApplyValue();
}

void TBTNumEingabe::ValueSet() {
    if (TNumInputOps* element = ElementOps<TNumInputOps>(FrontElement)) SetOutputValue(0, element->Value());
}

void TBTNumEingabe::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTNumEingabe::GetTypeName() const {
    // The French literal is split because a hex escape takes in every hex digit that follows:
    // unsplit, the e would become part of the escape.
    return ByLanguage("Numerisches\rEingabefeld", "Numeric\rinput", "Entr\xE9" "e\rnum\xE9rique");
}

void TBTNumEingabe::DrawSymbol(QPainter* canvas) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this), cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(Selected ? QColor(0xFF, 0, 0) : SymbolColor(*this), 1));
    canvas->setBrush(Qt::black);
    canvas->drawRect(QRect(QPoint(cx - 36, cy - 30), QPoint(cx + 36, cy + 2)));
    TNumInputOps* element = ElementOps<TNumInputOps>(FrontElement);
    const bool live = ShowStates && element != nullptr;
    // At most five characters are drawn: 123.456 shows as 123.4.
    const std::string text = live ? element->EditText().substr(0, 5) : std::string("1.234");
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 30);
    canvas->setFont(font);
    canvas->setPen(live ? QColor(0, 0xFF, 0) : QColor(0xC0, 0xC0, 0xC0));
    canvas->drawText(QPoint(cx - 32, cy - 30 + QFontMetrics(font).ascent()), QString::fromLatin1(text.c_str()));
    canvas->restore();
}

void TBTNumEingabe::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawSymbol(canvas);
}

void TBTNumEingabe::DrawLiveState(QPainter* canvas) {
    if (TNumInputOps* element = ElementOps<TNumInputOps>(FrontElement)) {
        if (element->EditText() != ShownText) {
            ShownText = element->EditText();
            DrawSymbol(canvas);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
