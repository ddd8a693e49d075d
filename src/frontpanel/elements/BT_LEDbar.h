#pragma once
// The LED bar component: its input value goes to the LED bar element whenever it changed; a run
// starts with the bar dark and the peak cleared.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/BarFace.h"
#include "frontpanel/elements/DisplayLink.h"

namespace nemrix {

// What a bar component keeps of its own beside its element link: the value last passed on.
struct TBarKeep {
    static constexpr long double kNoValue = -1e8L;
    long double LastValue = kNoValue;
};
using TBarLink = TDisplayLink<TBarFace, TBarTrack, &TBarFace::StepTrack, TBarKeep>;

// The bar components' shared step: input 0's value goes on when it is less or greater than the
// last one (a NaN never passes), worked out in the component's step value when it has one (a
// plain number is only kept there when the value defers it: TBarTrack::Defer).
// PassBarValue the general way: through the face's setter, or any input as a value.
void PassBarValueAsValue(const TIOBauteil& component, TBarLink& link);

inline void PassBarValue(const TIOBauteil& component, TBarLink& link) {
    const auto state = link.State(component);
    if (state == link.kNoElement) return;
    // A plain number read straight from the source is compared and copied by its bits (see
    // TExtendedBits); anything else as a value.
    if (state == link.kFast) {
        const TBauteilPin* source = link.SourceNow();
        if (source != nullptr && !link.Inverted() && !source->IsTextPin()) [[likely]] {
            long double& last = link.Keep().LastValue;
            const TExtendedBits a(source->Value);
            const TExtendedBits b(last);
            // The same plain number does not pass; another value (the last one passed is never
            // a NaN) is less or greater.
            if (a.Plain() && (a.SameBits(b) || b.ExponentAboveZero())) [[likely]] {
                if (a.SameBits(b)) return;
                std::memcpy(&last, &source->Value, sizeof last);
                TBarTrack& track = link.Held().EditOwn();
                if (track.Defers()) [[likely]] {
                    // Kept for the rules to run on at the refresh.
                    track.Defer(&source->Value);
                    link.Held().TouchOwn();
                    return;
                }
                std::memcpy(&track.Wert, &source->Value, sizeof track.Wert);
                if (track.TakeHeld()) link.Held().TouchOwn();
                return;
            }
        }
    }
    PassBarValueAsValue(component, link);
}

class TBTLedBar : public TBTFront {
    NEMRIX_CLASS(TBTLedBar, TBTFront)

public:
    static constexpr long double kNoValue = TBarKeep::kNoValue;

    TBTLedBar();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

private:
    TBarLink track_;
};

}  // namespace nemrix
