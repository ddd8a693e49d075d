#pragma once
// What the LED components ask of their element.
#include <cstdint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TLedFace : public virtual TElementOps {
public:
    virtual bool GetEingeschaltet() const = 0;
    virtual void SetEingeschaltet(bool value) = 0;
    // The on state as the step sets it without a call (nullptr: through SetEingeschaltet).
    virtual TStepValue<bool>* StepOn() { return nullptr; }
    virtual uint8_t GetDuoLEDStatus() const = 0;
    virtual void SetDuoLEDStatus(int status) = 0;
    virtual void SetRGBFarbe(uint32_t colour) = 0;
    // The lamp colour as it is drawn now, $00BBGGRR.
    virtual uint32_t GetLEDColor() const = 0;
    // The mouse on the lamp: pointer inside, left button held, right button held.
    virtual bool SensorDrin() const = 0;
    virtual bool SensorLinks() const = 0;
    virtual bool SensorRechts() const = 0;
};

}  // namespace nemrix
