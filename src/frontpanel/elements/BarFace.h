#pragma once
// What the bar display components (LED bar, luminous bar) ask of their element.
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TBarFace : public virtual TElementOps {
public:
    virtual void SetWert(long double value) = 0;
    // Empties the bar at once and clears the peak, keeping the element's speeds and peak setting.
    virtual void ClearAtOnce() = 0;
};

}  // namespace nemrix
