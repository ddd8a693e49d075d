#pragma once
// What the joystick component asks of its element.
#include <QPoint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TJoystickFace : public virtual TElementOps {
public:
    // X and Y (-100 … 100) of the knob; a web deflection that has lasted 251 ms ends after the
    // read (see the element).
    virtual QPoint ReadValue() = 0;
    // A mouse button holds the knob.
    virtual bool KnobHeld() const = 0;
};

}  // namespace nemrix
