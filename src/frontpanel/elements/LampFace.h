#pragma once
// What the lamp component asks of its element.
#include <cstdint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TLampFace : public virtual TElementOps {
public:
    // The voltage shown; the colour is computed again only when the voltage changed.
    virtual void SetIstSpannung(long double volts) = 0;
    // The voltage as the step sets it without a call (nullptr: through SetIstSpannung).
    virtual TStepValue<long double>* StepVolts() { return nullptr; }
    // The face's current plastic colour ($00BBGGRR).
    virtual uint32_t ShownFaceColor() const = 0;
};

}  // namespace nemrix
