/*
 * Names the two-output push button; routing and drawing come from TBTAnalogSchalter2.
 */
#include "frontpanel/elements/BT_Taster_Analog_2.h"

#include "core/text/Translator.h"

namespace nemrix {

std::string TBTAnalogTaster2::GetTypeName() const {
    return ByLanguage("Taster\r2 Ausg\xE4nge", "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties");
}

}  // namespace nemrix
