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
// last one (a NaN never passes), worked out in the component's step value when it has one.
inline void PassBarValue(const TIOBauteil& component, TBarLink& link) {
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
