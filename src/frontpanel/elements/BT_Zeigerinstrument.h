#pragma once
// TBTZeiger: the circuit component of the pointer instrument. Its one input drives the needle of
// its element (TMeter); only a changed value is passed on (stored in the element's step value,
// which the element takes at the display refresh).
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TBTZeiger : public TBTFront {
    NEMRIX_CLASS(TBTZeiger, TBTFront)

public:
    static constexpr int kHelpContext = 18055;

    TBTZeiger();

    long double LastValue = 0;  // the value passed on last

    std::string GetTypeName() const override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;

private:
    TStepLink<TMeterOps, double, &TMeterOps::StepWert> wert_;
};

}  // namespace nemrix
