/*
 * Passes an input text to a front panel element and draws the component's symbol in the circuit.
 * Calculate and SimStart look the element up on each call through ElementOps and do nothing when
 * they get none.
 */
#include "components/digital/BT_String_Display.h"

#include <QPainter>
#include <QPen>

#include "frontpanel/elements/ElementOps.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

TBTStrDisplay::TBTStrDisplay() {
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTStrDisplay::Calculate() {
    TNumDisplayOps* element = ElementOps<TNumDisplayOps>(FrontElement);
    if (element == nullptr) return;
    const std::string text = GetInputText(0);
    // The comparison uses the element's own text, so the start text from SimStart is replaced in
    // the first step even by an empty input.
    if (text != element->NDUserText()) element->SetNDUserText(text);
}

void TBTStrDisplay::SimStart() {
    if (TNumDisplayOps* element = ElementOps<TNumDisplayOps>(FrontElement)) {
        element->SetNDUserText("$String");
    }
}

void TBTStrDisplay::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "$";
}

void TBTStrDisplay::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    // save and restore keep the pen, brush and font set here from reaching later drawing on the
    // same canvas.
    canvas->save();
    QPen pen(SymbolColor(*this));
    pen.setWidth(2);
    canvas->setPen(pen);
    canvas->setBrush(Selected ? QColor(255, 0, 0) : QColor(0x80, 0x80, 0x80));
    // QRect includes both corner points, so the rectangle measures 71 by 39 before the pen width.
    canvas->drawRect(QRect(QPoint(cx - 35, cy - 32), QPoint(cx + 35, cy + 6)));
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(25);
    font.setBold(true);
    canvas->setFont(font);
    canvas->setPen(QColor(0xC0, 0xC0, 0xC0));
    canvas->setBackgroundMode(Qt::TransparentMode);
    // drawText expects the baseline; adding the ascent puts the top of the font at cy - 26.
    canvas->drawText(QPoint(cx - 23, cy - 26 + QFontMetrics(font).ascent()), QStringLiteral("$STR"));
    canvas->restore();
}

std::string TBTStrDisplay::GetTypeName() const { return ByLanguage("$Display", "$Display", "$Afficheur"); }

}  // namespace nemrix
