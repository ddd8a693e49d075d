/*
 * Keeps the cast in one file-wide pointer: a later call replaces it, and nullptr uninstalls it.
 */
#include "frontpanel/elements/ElementLink.h"

namespace nemrix {

namespace {
TElementCast gCast = nullptr;
}

void SetElementCast(TElementCast cast) { gCast = cast; }

TElementInterface* ElementInterface(TFP_Element* element) {
    if (element == nullptr || gCast == nullptr) return nullptr;
    return gCast(element);
}

}  // namespace nemrix
