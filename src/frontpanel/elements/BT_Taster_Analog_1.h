#pragma once
// The change-over push button with two inputs: the two-input switch with its element in
// push-button mode and an actuator over the contact.
#include "frontpanel/elements/Bt_Schalter_Analog_1.h"

namespace nemrix {

class TBTAnalogTaster : public TBTAnalogSchalter {
    NEMRIX_CLASS(TBTAnalogTaster, TBTAnalogSchalter)

public:
    std::string GetTypeName() const override;

protected:
    bool HasActuator() const override { return true; }
};

}  // namespace nemrix
