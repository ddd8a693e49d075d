#pragma once
// The RGB LED component: in every step each of the inputs "R", "G", "B" becomes a channel of
// the lamp colour (value / 5 × 255, 0 below 0 or not a number, 255 above, nearest with halves to
// even). It has no start operation: the lamp keeps its colour after a run.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/LedFace.h"

namespace nemrix {

// One channel of the lamp colour from an input value.
int RgbChannel(long double volts);

class TBTRGB_LED : public TBTFront {
    NEMRIX_CLASS(TBTRGB_LED, TBTFront)

public:
    TBTRGB_LED();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

private:
    TElementRef<TLedFace> face_;
};

}  // namespace nemrix
