#pragma once
// The LED bar component: its input value goes to the LED bar element whenever it changed; a run
// starts with the bar dark and the peak cleared.
#include <cstdint>
#include <cstring>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/BarFace.h"
#include "frontpanel/elements/DisplayLink.h"

namespace nemrix {

// What a bar component keeps of its own beside its element link: the value it last passed on,
// here or, when it deferred it, as the track's (TBarTrack::Passed). Bytes without alignment, so
// that it lies on the cache line of the link's own words.
struct TBarKeep {
    static constexpr long double kNoValue = -1e8L;

    bool LastInTrack = false;

    TExtendedBits LastBits() const {
        uint64_t significand = 0;
        uint16_t signExponent = 0;
        std::memcpy(&significand, last_, sizeof significand);
        std::memcpy(&signExponent, last_ + sizeof significand, sizeof signExponent);
        return TExtendedBits(significand, signExponent);
    }
    long double Last() const { return LastBits().Value(); }
    void SetLast(const TExtendedBits& bits) {
        std::memcpy(last_, &bits.Significand, sizeof bits.Significand);
        std::memcpy(last_ + sizeof bits.Significand, &bits.SignExponent, sizeof bits.SignExponent);
        LastInTrack = false;
    }
    void SetLast(long double value) { SetLast(TExtendedBits(value)); }
    // The link leaves the step value (its element changed): the last value is kept here.
    void Leaving(const TBarTrack& track) {
        if (LastInTrack) SetLast(track.PassedValue());
    }

    TBarKeep() { SetLast(kNoValue); }

private:
    unsigned char last_[10];
};
// The track's step words fill the link's line, so the bar components keep input 0 (TLinkInput)
// before the link, where it lies in the line of the component's element pointer: the step reads
// that line and one of the link.
using TBarLink = TDisplayLink<TBarFace, TBarTrack, &TBarFace::StepTrack, TBarKeep, false>;

// The bar components' shared step: input 0's value goes on when it is less or greater than the
// last one (a NaN never passes), worked out in the component's step value when it has one (a
// plain number is only kept there when the value defers it: TBarTrack::Defer).
// PassBarValue the general way: through the face's setter, or any input as a value.
void PassBarValueAsValue(const TIOBauteil& component, TBarLink& link, TLinkInput& input);

// PassBarValueFast past its usual case, and its value deferred the long way (out of line).
[[gnu::noinline]] void PassBarValueOtherwise(const TIOBauteil& component, TBarLink& link, TLinkInput& input);
[[gnu::noinline]] void DeferBarValue(TBarLink& link, TOrderKey key);

// PassBarValue when SourcedState gave kFast. LedBar: the component's element is the LED bar
// (else the luminous bar); the step with the other kind of bar takes the general way.
template <bool LedBar>
void PassBarValueFast(const TIOBauteil& component, TBarLink& link, TLinkInput& input) {
    // The usual case, with few registers and no call: a plain number or +0 from the source (no
    // text pin: SourcedState), deferred after one deferred before. The values deferred since the rules
    // last ran (DefersInline) are this component's, the last of them its last value (keep's
    // LastInTrack: PassBarValueAsValue runs the rules on what an element it turns to deferred
    // before), and the first of them queued the value, so nothing is queued here.
    const TBauteilPin* source = input.SourceNow();
    const TExtendedBits a(source->Value);
    TBarTrack& track = link.Held().EditOwn();
    TOrderKey key;
    if (track.DefersInline<LedBar>() && StepOrderKey(a, key)) [[likely]] {
        if (!track.DeferInline<LedBar>(key)) [[unlikely]] DeferBarValue(link, key);
        return;
    }
    PassBarValueOtherwise(component, link, input);
}

template <bool LedBar>
void PassBarValue(const TIOBauteil& component, TBarLink& link, TLinkInput& input) {
    const auto state = link.SourcedState(component, input);
    if (state == link.kFast) [[likely]] {
        PassBarValueFast<LedBar>(component, link, input);
    } else if (state == link.kSlow) {
        PassBarValueAsValue(component, link, input);
    }
}

class TBTLedBar : public TBTFront {
    NEMRIX_CLASS(TBTLedBar, TBTFront)

public:
    static constexpr long double kNoValue = TBarKeep::kNoValue;

    TBTLedBar();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

private:
    TLinkInput input_;  // before the link: see TBarLink
    TBarLink track_;
};

}  // namespace nemrix
