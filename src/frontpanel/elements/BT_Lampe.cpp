/*
 * Runs the lamp component, which passes its input voltage to the lamp element and draws a symbol
 * in the lamp's colour. Calculate compares and stores a plain number directly in the link's step
 * value; whatever it cannot settle by bits goes on to StepByValue. ShownColor links Paint with
 * DrawLiveState, which repaints only when the element's colour has moved away from it.
 */
#include "frontpanel/elements/BT_Lampe.h"

#include <QPainter>
#include <cstdint>
#include <cstring>

#include "core/text/Translator.h"

namespace nemrix {

TBTLampe::TBTLampe() {
    static_assert(sizeof volts_ == 128, "the link: a cache line the step does not read, and one it reads");
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTLampe::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    TLampFace* face = volts_.Get(*this);
    const uint32_t fill = ShowStates && face != nullptr ? face->ShownFaceColor() : kGrey;
    // The element's colour is recorded even when the symbol is drawn grey; otherwise DrawLiveState
    // would find a difference and repaint each time.
    if (face != nullptr) ShownColor = face->ShownFaceColor();
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->setBrush(ColorFromBGR(fill));
    canvas->drawRect(QRect(QPoint(cx - 18, cy - 30), QPoint(cx + 18, cy + 6)));
    canvas->restore();
}

void TBTLampe::Calculate() {
    const auto state = volts_.SourcedState(*this);
    if (state == volts_.kNoElement) return;
    // The input read straight from its source: a plain number is compared and stored by its bits
    // (see TExtendedBits); anything else as a value.
    if (state == volts_.kFast) {
        const TBauteilPin* source = volts_.SourceNow();
        if (!source->IsTextPin()) [[likely]] {
            TStepValue<long double>& volts = volts_.Held();
            const long double& in = source->Value;
            long double& held = volts.EditOwn();
            const TExtendedBits a(in);
            const TExtendedBits b(held);
            if (a.Plain()) [[likely]] {
                if (a.SameBits(b)) return;  // the same plain number
                // Differing bits are taken as a new value only if the held number passes this test
                // too; otherwise control falls through to StepByValue.
                if (b.ExponentAboveZero()) [[likely]] {  // another value
                    std::memcpy(&held, &in, sizeof held);
                    // The value was written in place through EditOwn, so the change has to be
                    // reported separately, after the copy.
                    volts.TouchOwn();
                    return;
                }
            }
        }
    }
    StepByValue();
}

void TBTLampe::StepByValue() {
    if (!volts_.Linked(*this)) return;
    TStepValue<long double>* volts = volts_.Value();
    // Without a step value the voltage goes to the face's setter in every step, with no comparison
    // here.
    if (volts == nullptr) {
        volts_.Face()->SetIstSpannung(GetInputValue(0));
        return;
    }
    volts->SetOwn(volts_.Input0Value(*this));
}

void TBTLampe::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = std::string();
}

std::string TBTLampe::GetTypeName() const { return ByLanguage("Plastikleuchte", "Plastic lamp", "Lampe plastique"); }

void TBTLampe::DrawLiveState(QPainter* canvas) {
    if (TLampFace* face = volts_.Get(*this)) {
        if (face->ShownFaceColor() != ShownColor) Paint(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
