/*
 * Builds the daily time switch element by handing its kind to the shared base class.
 */
#include "frontpanel/instruments/ui/FP_Schaltuhr_taeglich.h"

namespace nemrix {

TTagesSchaltuhr::TTagesSchaltuhr() : TTimeSwitchElement(kDailySwitch) {}

}  // namespace nemrix
