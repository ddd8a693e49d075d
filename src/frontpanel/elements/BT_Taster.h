#pragma once
// The logical push button: the logical switch with its element in push-button mode and an
// actuator over the contact.
#include "frontpanel/elements/BT_Schalter.h"

namespace nemrix {

class TBTTaster : public TBTSchalter {
    NEMRIX_CLASS(TBTTaster, TBTSchalter)

public:
    std::string GetTypeName() const override;

protected:
    bool HasActuator() const override { return true; }
};

}  // namespace nemrix
