#pragma once
// The analog knob component: the knob's value on one output, written in the first step of a run
// and afterwards only in steps after the value changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/PotiFace.h"

namespace nemrix {

// The value step of the knob and slider components: output 0 := the element's value when it
// differs from the last one written.
void PassValue(TIOBauteil& component, TValueFace* face, long double& last);

class TBTPoti : public TBTFront {
    NEMRIX_CLASS(TBTPoti, TBTFront)

public:
    TBTPoti();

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
