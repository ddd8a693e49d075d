/*
 * Names the push button; its switching and drawing come from TBTSchalter.
 */
#include "frontpanel/elements/BT_Taster.h"

#include "core/text/Translator.h"

namespace nemrix {

std::string TBTTaster::GetTypeName() const {
    return ByLanguage("Taster\rlogisch", "Push button", "Boutton-poussoir");
}

}  // namespace nemrix
