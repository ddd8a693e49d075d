#pragma once
// The analog slider component: the slider's value on one output, written in the first step of a
// run and afterwards only in steps after the value changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/PotiFace.h"

namespace nemrix {

class TBTSlider : public TBTFront {
    NEMRIX_CLASS(TBTSlider, TBTFront)

public:
    TBTSlider();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    long double LastValue = 1e-8L;

private:
    TElementRef<TValueFace> face_;
};

}  // namespace nemrix
