#pragma once
// The digital knob component: the knob's rounded value as eight bits on "D7" (output 0) … "D0"
// (output 7), written when the rounded value changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/PotiFace.h"

namespace nemrix {

class TBTDPoti : public TBTFront {
    NEMRIX_CLASS(TBTDPoti, TBTFront)

public:
    TBTDPoti();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    int LastValue = -1;

private:
    TElementRef<TValueFace> face_;
};

// The eight bits of a value on outputs "D7" … "D0" (outputs 0 … 7).
void WriteByteOutputs(TIOBauteil& component, int value);
// The digital knob's and slider's step: the element's value rounded (halves to even) goes to the
// eight outputs when it differs from the last one written.
void PassByte(TIOBauteil& component, TValueFace* face, int& last);
// "D7" … "D0".
void NameByteOutputs(TIOBauteil& component);

}  // namespace nemrix
