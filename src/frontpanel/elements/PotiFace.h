#pragma once
// What the knob and slider components ask of their element.
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TValueFace : public virtual TElementOps {
public:
    virtual double GetValue() const = 0;
    // Digital mode (0 … 255 in whole steps); the coupling sets it for the digital components.
    virtual void SetDigital(bool on) = 0;
};

}  // namespace nemrix
