#include "frontpanel/elements/BT_Poti_analog.h"

#include <QPainter>

#include "core/Translator.h"

namespace nemrix {

TBTPoti::TBTPoti() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTPoti::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2;
    const QColor pen = Selected ? QColor(0xFF, 0, 0) : QColor(0, 0, 0);
    canvas->save();
    canvas->setPen(QPen(pen, 2));
    canvas->setBrush(Qt::white);
    canvas->drawRect(QRect(QPoint(cx - 25, cy - 22), QPoint(cx + 24, cy - 3)));
    canvas->setPen(QPen(pen, 1));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawLine(cx - 35, cy - 12, cx - 25, cy - 12);
    canvas->drawLine(cx + 35, cy - 12, cx + 25, cy - 12);
    canvas->drawLine(cx + 20, cy - 34, cx - 20, cy + 10);
    canvas->drawLine(cx + 20, cy - 34, cx + 12, cy - 34);
    canvas->drawLine(cx + 20, cy - 34, cx + 20, cy - 26);
    canvas->restore();
}

void PassValue(TIOBauteil& component, TValueFace* face, long double& last) {
    if (face == nullptr) return;
    const long double v = face->GetValue();
    if (v != last) {
        component.SetOutputValue(0, v);
        last = v;
    }
}

void TBTPoti::SimStart() { LastValue = 1e-8L; }

void TBTPoti::Calculate() { PassValue(*this, face_.Get(*this), LastValue); }

void TBTPoti::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTPoti::GetTypeName() const {
    return ByLanguage("Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)",
                      "Ajusteur analog.\r(Potentiom\xE8tre)");
}

}  // namespace nemrix
