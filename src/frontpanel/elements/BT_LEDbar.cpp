#include "frontpanel/elements/BT_LEDbar.h"

#include <QPainter>

#include "core/text/Translator.h"

namespace nemrix {

void PassBarValueAsValue(const TIOBauteil& component, TBarLink& link) {
    if (!link.Linked(component)) return;
    const long double value = link.Input0Value(component);
    long double& last = link.Keep().LastValue;
    if (value < last || value > last) {
        last = value;
        if (TStepValue<TBarTrack>* track = link.Value()) {
            if (track->EditOwn().Take(value)) track->TouchOwn();
        } else {
            link.Face()->SetWert(value);
        }
    }
}

TBTLedBar::TBTLedBar() {
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTLedBar::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2 - 14;
    static constexpr QRgb kFills[4] = {qRgb(0, 0x80, 0), qRgb(0, 0x80, 0), qRgb(0xFF, 0xFF, 0), qRgb(0xFF, 0, 0)};
    canvas->save();
    canvas->setPen(QPen(Selected ? QColor(0xFF, 0, 0) : QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i < 4; ++i) {
        const int x = cx - 30 + 20 * i;
        canvas->setBrush(QColor::fromRgb(kFills[i]));
        canvas->drawEllipse(QRect(x - 8, cy - 8, 17, 17));
    }
    canvas->restore();
}

void TBTLedBar::Calculate() {
    PassBarValue(*this, track_);
}

void TBTLedBar::SimStart() {
    track_.Keep().LastValue = kNoValue;
    if (TBarFace* face = track_.Get(*this)) face->ClearAtOnce();
}

void TBTLedBar::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

std::string TBTLedBar::GetTypeName() const { return ByLanguage("LED-Bar", "LED bar", "Bar-Graph Led"); }

}  // namespace nemrix
