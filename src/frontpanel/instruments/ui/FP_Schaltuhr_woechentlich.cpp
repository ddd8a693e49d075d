/*
 * Builds the weekly time switch element by handing its kind to the shared base class.
 */
#include "frontpanel/instruments/ui/FP_Schaltuhr_woechentlich.h"

namespace nemrix {

TWochenSchaltuhr::TWochenSchaltuhr() : TTimeSwitchElement(kWeeklySwitch) {}

}  // namespace nemrix
