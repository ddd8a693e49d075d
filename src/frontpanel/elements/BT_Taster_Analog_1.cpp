/*
 * Names the two-input push button; its behaviour comes from TBTAnalogSchalter.
 */
#include "frontpanel/elements/BT_Taster_Analog_1.h"

#include "core/text/Translator.h"

namespace nemrix {

std::string TBTAnalogTaster::GetTypeName() const {
    // Split so that the "e" does not become part of the hex escape.
    return ByLanguage("Taster\r2 Eing\xE4nge", "Push button\r2 inputs", "Bouton-poussoir\r2 Entr\xE9" "es");
}

}  // namespace nemrix
