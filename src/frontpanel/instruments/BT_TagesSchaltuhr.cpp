/*
 * Takes the type name from the daily switch's description, in the language in force.
 */
#include "frontpanel/instruments/BT_TagesSchaltuhr.h"

#include "core/text/Translator.h"

namespace nemrix {

std::string TBTTagesSchaltuhr::GetTypeName() const {
    return ByLanguage(kDailySwitch.Name[0], kDailySwitch.Name[1], kDailySwitch.Name[2]);
}

}  // namespace nemrix
