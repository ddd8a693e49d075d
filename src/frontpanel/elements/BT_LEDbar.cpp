#include "frontpanel/elements/BT_LEDbar.h"

#include <QPainter>

#include "core/text/Translator.h"

namespace nemrix {

// PassBarValueFast past its usual case.
void PassBarValueOtherwise(const TIOBauteil& component, TBarLink& link, TLinkInput& input) {
    // A plain number read straight from the source is compared and copied by its bits (see
    // TExtendedBits); anything else as a value.
    const TBauteilPin* source = input.SourceNow();
    if (!source->IsTextPin()) [[likely]] {
        const TExtendedBits a(source->Value);
        TBarKeep& keep = link.Keep();
        TBarTrack& track = link.Held().EditOwn();
        if (a.Plain() && track.Defers()) [[likely]] {
            // The same plain number does not pass; another value (the last one passed is never a
            // NaN) is less or greater.
            if (keep.LastInTrack) [[likely]] {
                if (track.Passed(a)) return;
                track.Defer(a);
                link.Held().TouchOwn();
                return;
            }
            const TExtendedBits b = keep.LastBits();
            if (a.SameBits(b)) return;
            if (b.ExponentAboveZero()) {
                keep.LastInTrack = true;
                track.Defer(a);
                link.Held().TouchOwn();
                return;
            }
        } else if (a.Plain() && !keep.LastInTrack) {
            // The rules run on the value now.
            const TExtendedBits b = keep.LastBits();
            if (a.SameBits(b)) return;
            if (b.ExponentAboveZero()) {
                keep.SetLast(a);
                std::memcpy(&track.Wert, &source->Value, sizeof track.Wert);
                if (track.TakeHeld()) link.Held().TouchOwn();
                return;
            }
        }
    }
    PassBarValueAsValue(component, link, input);
}

void DeferBarValue(TBarLink& link, TOrderKey key) {
    link.Held().EditOwn().Defer(key);
    link.Held().TouchOwn();
}

void PassBarValueAsValue(const TIOBauteil& component, TBarLink& link, TLinkInput& input) {
    if (!link.Linked(component)) return;
    const long double value = input.Input0Value(component);
    TBarKeep& keep = link.Keep();
    TStepValue<TBarTrack>* track = link.Value();
    // Values deferred before the element was found again (another component's, or this one's
    // while its value was with the element) are not this component's last ones: the rules run
    // on them.
    if (track != nullptr) track->EditOwn().Settle();
    const long double last = keep.LastInTrack && track != nullptr ? track->OwnValue().PassedValue() : keep.Last();
    if (value < last || value > last) {
        keep.SetLast(value);
        if (track != nullptr) {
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
    PassBarValue<true>(*this, track_, input_);
}

void TBTLedBar::SimStart() {
    track_.Keep().SetLast(kNoValue);
    if (TBarFace* face = track_.Get(*this)) face->ClearAtOnce();
}

void TBTLedBar::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    track_.Keep().SetLast(kNoValue);
}

void TBTLedBar::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

std::string TBTLedBar::GetTypeName() const { return ByLanguage("LED-Bar", "LED bar", "Bar-Graph Led"); }

}  // namespace nemrix
