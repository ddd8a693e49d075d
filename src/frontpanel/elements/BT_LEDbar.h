#pragma once
// The LED bar component: its input value goes to the LED bar element whenever it changed; a run
// starts with the bar dark and the peak cleared.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/BarFace.h"

namespace nemrix {

class TBTLedBar : public TBTFront {
    NEMRIX_CLASS(TBTLedBar, TBTFront)

public:
    static constexpr long double kNoValue = -1e8L;

    TBTLedBar();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

    long double LastValue = kNoValue;

private:
    TStepLink<TBarFace, TBarTrack, &TBarFace::StepTrack> track_;
};

// The bar components' shared step: the value goes on when it is less or greater than the last
// one (a NaN never passes), worked out in the component's step value (TStepLink) when it has one.
inline void PassBarValue(TBarFace* face, TStepValue<TBarTrack>* track, long double value, long double& last) {
    if (face == nullptr) return;
    if (value < last || value > last) {
        last = value;
        if (track == nullptr) {
            face->SetWert(value);
        } else if (track->EditOwn().Take(value)) {
            track->TouchOwn();
        }
    }
}

}  // namespace nemrix
