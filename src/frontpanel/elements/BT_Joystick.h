#pragma once
// The joystick component: in every step X on output 2 and Y on output 1 (-100 … 100, each from a
// read of its own, so a web deflection may end between the two), and "MOV" (output 0) high while
// a mouse button holds the knob.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/JoystickFace.h"

namespace nemrix {

// The symbol of the joystick and the thumbwheel: a white circle with a cross through it.
void DrawCrossedCircleSymbol(QPainter* canvas, const TIOBauteil& component);

class TBTJoyst : public TBTFront {
    NEMRIX_CLASS(TBTJoyst, TBTFront)

public:
    TBTJoyst();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    TElementRef<TJoystickFace> face_;
};

}  // namespace nemrix
