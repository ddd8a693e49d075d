#pragma once
// What the switch and push-button components ask of their element.
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TSwitchFace : public virtual TElementOps {
public:
    // The state; a read more than 250 ms after a press from the web page ends that press (the
    // read that ends it still returns on).
    virtual bool GetEingeschaltet() = 0;
    // Push-button mode (the coupling sets it for the push-button components).
    virtual void SetTaster(bool value) = 0;
};

}  // namespace nemrix
