#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/FP_WebBrowser.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/FrontCoupling.h"

namespace nemrix {

void RegisterInstrumentElements() {
    InstallElementOpsResolver();
    RegisterClass<TFPGraf>();
    RegisterClass<TTabelle>();
    RegisterClass<TMediPlayer>();
    RegisterClass<TFP_Browser>();
    // The recorder element's four notifications reach its component.
    RegisterElementCompletion("TBTGraf", [](TIOBauteil& component, TFP_Element&) {
        if (auto* recorder = dynamic_cast<TBTGraf*>(&component)) recorder->ConnectElement();
    });
}

}  // namespace nemrix
