/*
 * Fixes the exception's text, in the current language, at the moment it is constructed.
 */
#include "frontpanel/instruments/MediaPlayerFace.h"

#include "core/text/Translator.h"

namespace nemrix {

// The literal is split so that \xF6 does not take the following "ff" as further hex digits.
EMCIDeviceError::EMCIDeviceError()
    : std::runtime_error(ByLanguage("Kein MCI-Ger\xE4t ge\xF6" "ffnet", "No MCI device open",
                                    "Aucun p\xE9riph\xE9rique MCI ouvert")) {}

}  // namespace nemrix
