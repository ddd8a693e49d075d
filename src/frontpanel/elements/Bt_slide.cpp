#include "frontpanel/elements/Bt_slide.h"

#include <QPainter>

#include "core/Translator.h"
#include "frontpanel/elements/BT_Poti_analog.h"

namespace nemrix {

TBTSlider::TBTSlider() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTSlider::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2;
    const QColor pen = Selected ? QColor(0xFF, 0, 0) : QColor(0, 0, 0);
    canvas->save();
    canvas->setPen(QPen(pen, 3));
    canvas->setBrush(Qt::white);
    canvas->drawRect(QRect(QPoint(cx - 25, cy - 24), QPoint(cx + 24, cy - 5)));
    canvas->setPen(QPen(pen, 1));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawLine(cx - 35, cy - 14, cx - 25, cy - 14);
    canvas->drawLine(cx + 35, cy - 14, cx + 25, cy - 14);
    canvas->drawLine(cx - 5, cy + 8, cx - 5, cy - 4);
    canvas->drawLine(cx - 5, cy - 4, cx - 13, cy + 4);
    canvas->drawLine(cx - 5, cy - 4, cx + 3, cy + 4);
    canvas->restore();
}

void TBTSlider::SimStart() { LastValue = 1e-8L; }

void TBTSlider::Calculate() { PassValue(*this, face_.Get(*this), LastValue); }

void TBTSlider::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTSlider::GetTypeName() const {
    return ByLanguage("Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)", "Ajusteur analog.\r(Curseur)");
}

}  // namespace nemrix
