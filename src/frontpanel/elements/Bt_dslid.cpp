#include "frontpanel/elements/Bt_dslid.h"

#include <QPainter>
#include <cmath>

#include "core/Translator.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "platform/Fonts.h"

namespace nemrix {

TBTDSlider::TBTDSlider() {
    SetInputCount(0);
    SetOutputCount(8);
}

void TBTDSlider::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2;
    const QColor pen = Selected ? QColor(0xFF, 0, 0) : QColor(0, 0, 0);
    canvas->save();
    canvas->setPen(QPen(pen, 5));
    canvas->setBrush(Qt::white);
    canvas->drawRect(QRect(QPoint(cx - 18, cy - 64), QPoint(cx + 17, cy + 35)));
    canvas->setPen(QPen(pen, 2));
    canvas->drawLine(cx, cy - 82, cx, cy - 64);
    canvas->drawLine(cx, cy + 54, cx, cy + 36);
    canvas->drawLine(cx + 20, cy - 28, cx + 56, cy - 28);
    canvas->drawLine(cx + 20, cy - 28, cx + 29, cy - 37);
    canvas->drawLine(cx + 20, cy - 28, cx + 29, cy - 19);
    canvas->setFont(platform::MakeFont(QStringLiteral("ARIAL"), 25));
    canvas->setPen(QColor(0x80, 0x80, 0x80));
    canvas->drawText(cx - 45, cy + 86 + QFontMetrics(canvas->font()).ascent(), QStringLiteral("h00...hFF"));
    canvas->restore();
}

void TBTDSlider::SimStart() { LastValue = -1; }

void TBTDSlider::Calculate() { PassByte(*this, face_.Get(*this), LastValue); }

void TBTDSlider::NameOutputPins() { NameByteOutputs(*this); }

std::string TBTDSlider::GetTypeName() const {
    return ByLanguage("Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)");
}

}  // namespace nemrix
