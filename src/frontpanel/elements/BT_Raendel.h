#pragma once
// The thumbwheel component: every notch queued by its element becomes one clock pulse on "|CLK"
// (output 0), high for 6 board steps and low for at least 6, with "U/D" (output 1) giving the
// notch's direction from the rising edge on (high = up), in the order turned. Notches turned while
// no run is on are dropped at run start.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/RaendelFace.h"

namespace nemrix {

class TBTRaendel : public TBTFront {
    NEMRIX_CLASS(TBTRaendel, TBTFront)

public:
    TBTRaendel();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    bool PulseHigh = false;
    int HoldCounter = 0;

private:
    TElementRef<TRaendelFace> face_;
};

}  // namespace nemrix
