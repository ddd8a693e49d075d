#pragma once
// TTagesSchaltuhr: the daily time switch's panel element (TTimeSwitchElement of the daily kind).
#include "frontpanel/instruments/ui/TimeSwitchElement.h"

namespace nemrix {

class TTagesSchaltuhr : public TTimeSwitchElement {
    NEMRIX_CLASS(TTagesSchaltuhr, TTimeSwitchElement)

public:
    TTagesSchaltuhr();
};

}  // namespace nemrix
