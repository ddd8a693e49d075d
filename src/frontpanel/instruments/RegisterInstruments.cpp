#include "frontpanel/instruments/RegisterInstruments.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/instruments/BT_Browser.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/BT_Stiftplotter.h"
#include "frontpanel/instruments/BT_Tabelle.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/Bt_graf.h"

namespace nemrix {

void RegisterInstrumentComponents() {
    RegisterClass<TBTGraf>();
    RegisterClass<TBTTabelle>();
    RegisterClass<TBTXY>();
    RegisterClass<TBT_Analyser>();
    RegisterClass<TBTBrowser>();
    RegisterClass<TBT_Scope>();
    RegisterClass<TBTStiftplotter>();
}

}  // namespace nemrix
