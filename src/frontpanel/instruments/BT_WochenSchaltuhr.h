#pragma once
// TBTWochenSchaltuhr: the circuit side of the weekly time switch "WTi" (element TWochenSchaltuhr): no
// inputs, "Q" follows the switch state (TimeSwitch).
#include "frontpanel/instruments/TimeSwitch.h"

namespace nemrix {

class TBTWochenSchaltuhr : public TBTTimeSwitch {
    NEMRIX_CLASS(TBTWochenSchaltuhr, TBTTimeSwitch)

public:
    std::string GetTypeName() const override;
};

}  // namespace nemrix
