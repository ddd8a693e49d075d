#pragma once
// Makes the colour picker, the number-format dialog and the frame dialog reachable from the
// property rows and the element base. Called once at start-up.
#include <functional>

#include "frontpanel/ui/PickColor.h"

namespace nemrix {

// panelColor gives the front panel's colour to the frame dialog (default $D8E9EC when empty).
void RegisterLookDialogs(std::function<TColorValue()> panelColor = {});

}  // namespace nemrix
