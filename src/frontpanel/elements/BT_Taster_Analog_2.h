#pragma once
// The change-over push button with two outputs: the two-output switch with its element in
// push-button mode and an actuator over the contact.
#include "frontpanel/elements/BT_Schalter_analog_2.h"

namespace nemrix {

class TBTAnalogTaster2 : public TBTAnalogSchalter2 {
    NEMRIX_CLASS(TBTAnalogTaster2, TBTAnalogSchalter2)

public:
    std::string GetTypeName() const override;

protected:
    bool HasActuator() const override { return true; }
};

}  // namespace nemrix
