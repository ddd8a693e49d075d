#pragma once
// TBTTagesSchaltuhr: the circuit side of the daily time switch "DTi" (element TTagesSchaltuhr): no
// inputs, "Q" follows the switch state (TimeSwitch).
#include "frontpanel/instruments/TimeSwitch.h"

namespace nemrix {

class TBTTagesSchaltuhr : public TBTTimeSwitch {
    NEMRIX_CLASS(TBTTagesSchaltuhr, TBTTimeSwitch)

public:
    std::string GetTypeName() const override;
};

}  // namespace nemrix
