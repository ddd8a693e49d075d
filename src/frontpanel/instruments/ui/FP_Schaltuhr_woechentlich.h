#pragma once
// TWochenSchaltuhr: the weekly time switch's panel element (TTimeSwitchElement of the weekly kind).
#include "frontpanel/instruments/ui/TimeSwitchElement.h"

namespace nemrix {

class TWochenSchaltuhr : public TTimeSwitchElement {
    NEMRIX_CLASS(TWochenSchaltuhr, TTimeSwitchElement)

public:
    TWochenSchaltuhr();
};

}  // namespace nemrix
