/*
 * Makes the element classes known to the class registry and ties extra settings to some component
 * names. RegisterElementClasses is the full set: it installs the element resolver, calls
 * RegisterDecorations, registers the remaining classes and then adds the completions.
 * RegisterDecorations can also be called alone when just the five decorations are needed.
 */
#include "frontpanel/elements/ui/RegisterElementClasses.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/PotiFace.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/FP_Flaeche.h"
#include "frontpanel/elements/ui/FP_Label.h"
#include "frontpanel/elements/ui/FP_HEX_Eingabe.h"
#include "frontpanel/elements/ui/FP_Joystick.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Rahmen.h"
#include "frontpanel/elements/ui/FP_Raendel.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/FP_Skale.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_Auswahlliste.h"
#include "frontpanel/elements/ui/FP_Setliste.h"
#include "frontpanel/elements/ui/FP_Tastatur.h"
#include "frontpanel/ui/FrontCoupling.h"

namespace nemrix {

void RegisterDecorations() {
    RegisterClass<TBeschriftung>();
    RegisterClass<TLogo>();
    RegisterClass<TRahmen>();
    RegisterClass<TFlaeche>();
    RegisterClass<TSkale>();
}

void RegisterElementClasses() {
    InstallElementOpsResolver();
    RegisterDecorations();
    // A new element class of this group needs its own line here, because registration goes by type
    // and nothing collects the classes by itself.
    RegisterClass<TSchalter>();
    RegisterClass<TPLED>();
    RegisterClass<TDuoLED>();
    RegisterClass<TRGBLED>();
    RegisterClass<TLEDBAR>();
    RegisterClass<TLeuchtbalken>();
    RegisterClass<TCounter>();
    RegisterClass<TPoti>();
    RegisterClass<TDPoti>();
    RegisterClass<TSlider>();
    RegisterClass<TDSlider>();
    RegisterClass<THexInput>();
    RegisterClass<TNumEingabe>();
    RegisterClass<TFP_Str_Edit>();
    RegisterClass<TFPJoystick>();
    RegisterClass<TFPRaendel>();
    RegisterClass<TAuswahlliste>();
    RegisterClass<TSetliste>();
    RegisterClass<TTastatur>();

    // The push-button components' switch elements work as push buttons; the digital knob and
    // slider run 0 … 255 in whole steps.
    for (const char* push : {"TBTTaster", "TBTAnalogTaster", "TBTAnalogTaster2"}) {
        // The key is the component's class name, not the element's: all three names lead to the
        // same TSchalter class, which therefore can't tell by its type that it is a push button.
        // An element of another class fails the cast and stays as it is.
        RegisterElementCompletion(push, [](TIOBauteil&, TFP_Element& element) {
            if (auto* s = dynamic_cast<TSchalter*>(&element)) s->SetTaster(true);
        });
    }
    for (const char* digital : {"TBTDPoti", "TBTDSlider"}) {
        // Asking for the TValueFace interface instead of a concrete class lets one function serve
        // both the knob and the slider; a null answer leaves the element unchanged.
        RegisterElementCompletion(digital, [](TIOBauteil&, TFP_Element& element) {
            if (auto* ops = ElementOps<TValueFace>(&element)) ops->SetDigital(true);
        });
    }
}

}  // namespace nemrix
