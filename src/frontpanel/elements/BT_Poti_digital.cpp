#include "frontpanel/elements/BT_Poti_digital.h"

#include <QPainter>
#include <cmath>

#include "core/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

void WriteByteOutputs(TIOBauteil& component, int value) {
    for (int k = 0; k < 8; ++k) component.SetOutputBool(7 - k, ((value >> k) & 1) != 0);
}

void PassByte(TIOBauteil& component, TValueFace* face, int& last) {
    if (face == nullptr) return;
    const int n = static_cast<int>(std::nearbyint(face->GetValue()));
    if (n == last) return;
    WriteByteOutputs(component, n);
    last = n;
}

void NameByteOutputs(TIOBauteil& component) {
    for (std::size_t k = 0; k < component.Outputs.size() && k < 8; ++k) {
        component.Outputs[k]->PinLabel = "D" + std::to_string(7 - k);
    }
}

TBTDPoti::TBTDPoti() {
    SetInputCount(0);
    SetOutputCount(8);
}

void TBTDPoti::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2;
    const QColor pen = Selected ? QColor(0xFF, 0, 0) : QColor(0, 0, 0);
    canvas->save();
    canvas->setPen(QPen(pen, 5));
    canvas->setBrush(Qt::white);
    canvas->drawRect(QRect(QPoint(cx - 18, cy - 60), QPoint(cx + 17, cy + 39)));
    canvas->setPen(QPen(pen, 2));
    canvas->drawLine(cx, cy - 78, cx, cy - 60);
    canvas->drawLine(cx, cy + 58, cx, cy + 40);
    canvas->drawLine(cx - 36, cy + 22, cx + 36, cy - 42);
    canvas->drawLine(cx + 36, cy - 42, cx + 24, cy - 42);
    canvas->drawLine(cx + 36, cy - 42, cx + 36, cy - 30);
    canvas->setFont(platform::MakeFont(QStringLiteral("ARIAL"), 25));
    canvas->setPen(QColor(0x80, 0x80, 0x80));
    canvas->drawText(cx - 45, cy + 90 + QFontMetrics(canvas->font()).ascent(), QStringLiteral("h00...hFF"));
    canvas->restore();
}

void TBTDPoti::Calculate() { PassByte(*this, face_.Get(*this), LastValue); }

void TBTDPoti::NameOutputPins() { NameByteOutputs(*this); }

std::string TBTDPoti::GetTypeName() const {
    return ByLanguage("Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)",
                      "Ajusteur digital\r(Potentiom\xE8tre)");
}

}  // namespace nemrix
