/*
 * Takes the type name from the weekly switch's description, in the language in force.
 */
#include "frontpanel/instruments/BT_WochenSchaltuhr.h"

#include "core/text/Translator.h"

namespace nemrix {

std::string TBTWochenSchaltuhr::GetTypeName() const {
    return ByLanguage(kWeeklySwitch.Name[0], kWeeklySwitch.Name[1], kWeeklySwitch.Name[2]);
}

}  // namespace nemrix
