/*
 * Enters 22 component classes for switches, buttons, LEDs, knobs, sliders and input fields in the
 * class registry, one RegisterClass call per type. The list shares no class with
 * RegisterDisplayComponents, so both functions have to run before all the components of the two
 * lists are registered. Nothing here runs by static initialisation: until the call is made, none
 * of these types has been registered by this code. A further component needs its header above and
 * its own line in the function.
 */
#include "frontpanel/elements/RegisterElements.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/BT_Counter.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/BT_HEX_Eingabe.h"
#include "frontpanel/elements/BT_Joystick.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_LEDbar.h"
#include "frontpanel/elements/BT_Leuchtbalken.h"
#include "frontpanel/elements/BT_LED_RGB.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "frontpanel/elements/BT_Raendel.h"
#include "frontpanel/elements/BT_Led_Duo.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Schalter_analog_2.h"
#include "frontpanel/elements/BT_Taster.h"
#include "frontpanel/elements/BT_Taster_Analog_1.h"
#include "frontpanel/elements/BT_Taster_Analog_2.h"
#include "frontpanel/elements/Bt_Schalter_Analog_1.h"
#include "frontpanel/elements/Bt_dslid.h"
#include "frontpanel/elements/Bt_slide.h"
#include "frontpanel/elements/BT_SetListe.h"
#include "frontpanel/elements/BT_Tastatur.h"

namespace nemrix {

void RegisterElementComponents() {
    RegisterClass<TBTSchalter>();
    RegisterClass<TBTTaster>();
    RegisterClass<TBTAnalogSchalter>();
    RegisterClass<TBTAnalogTaster>();
    // The second analog switch and button are types of their own, as are the digital knob and
    // slider below; registering the plain type does not cover its variant.
    RegisterClass<TBTAnalogSchalter2>();
    RegisterClass<TBTAnalogTaster2>();
    RegisterClass<TBTLed>();
    RegisterClass<TBTDuoLED>();
    RegisterClass<TBTRGB_LED>();
    RegisterClass<TBTLedBar>();
    RegisterClass<TBTLeuchtbalken>();
    RegisterClass<TBTCounter>();
    RegisterClass<TBTPoti>();
    RegisterClass<TBTDPoti>();
    RegisterClass<TBTSlider>();
    RegisterClass<TBTDSlider>();
    RegisterClass<TBTHexInput>();
    RegisterClass<TBTNumEingabe>();
    RegisterClass<TBTJoyst>();
    RegisterClass<TBTRaendel>();
    RegisterClass<TBTSetliste>();
    RegisterClass<TBTTastatur>();
}

}  // namespace nemrix
