/*
 * Enters nine display component classes in the class registry, one RegisterClass call per type.
 * The registration happens when the function is called, not at program start by itself, and each
 * type needs its full definition from the headers included here.
 */
#include "frontpanel/elements/RegisterDisplays.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_ASCII_Display.h"
#include "frontpanel/elements/BT_HEX_Display.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/BT_Projektor.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"

namespace nemrix {

void RegisterDisplayComponents() {
    RegisterClass<TBTZeiger>();
    RegisterClass<TBTNumDisplay>();
    RegisterClass<TBTLEDDisplay>();
    RegisterClass<TBTTextDisplay>();
    RegisterClass<TBTHexDisplay>();
    RegisterClass<TBT7Segment>();
    RegisterClass<TBTLampe>();
    RegisterClass<TBTASCII_Display>();
    RegisterClass<TBTProjektor>();
}

}  // namespace nemrix
