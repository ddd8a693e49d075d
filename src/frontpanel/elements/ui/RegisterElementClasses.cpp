#include "frontpanel/elements/ui/RegisterElementClasses.h"

#include "core/ClassRegistry.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/FP_Schalter.h"

namespace nemrix {

void RegisterElementClasses() {
    InstallElementOpsResolver();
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
}

}  // namespace nemrix
