/*
 * Enters the instruments' component classes in the class registry, so that a stream can create
 * them by name, and adds one function that lists what they reach outside the program. Both go into
 * registries shared with the rest of the program, so the registration has to run before a circuit
 * with these components is read.
 */
#include "frontpanel/instruments/RegisterInstruments.h"

#include "core/model/ClassRegistry.h"
#include "core/model/OutsideActions.h"
#include "core/model/PinNeeds.h"
#include "frontpanel/instruments/BT_FreqCount.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "frontpanel/instruments/BT_Stoppuhr.h"
#include "frontpanel/instruments/BT_TagesSchaltuhr.h"
#include "frontpanel/instruments/BT_WochenSchaltuhr.h"
#include "frontpanel/instruments/BT_SysDate.h"
#include "frontpanel/instruments/BT_SysTime.h"
#include "frontpanel/instruments/BT_Trigger.h"
#include "frontpanel/instruments/Bt_Auswahlliste.h"
#include "frontpanel/instruments/BT_Browser.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/BT_MediaPlayer.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/BT_Stiftplotter.h"
#include "frontpanel/instruments/BT_Tabelle.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/Bt_graf.h"

namespace nemrix {

namespace {

// What the instruments reach outside the program: the Y(t) recorder's playback file.
void ListInstrumentOutsideActions(const TBauteil& object, TOutsideActions& actions) {
    // The lister takes any component, so the cast picks out the recorders; for every other class
    // the list stays as it was.
    if (const auto* recorder = dynamic_cast<const TBTGraf*>(&object)) recorder->ListOutsideActions(actions);
}

}  // namespace

void RegisterInstrumentComponents() {
    // One lister serves all the classes below. A further instrument that reaches outside the
    // program needs its own branch in it, as registering the class does not list its actions.
    AddOutsideActionLister(&ListInstrumentOutsideActions);
    RegisterClass<TBTGraf>();
    RegisterClass<TBTTabelle>();
    RegisterClass<TBTXY>();
    RegisterClass<TBTStopUhr>();
    RegisterClass<TBTSchaltUhr>();
    RegisterClass<TBTTagesSchaltuhr>();
    RegisterClass<TBTWochenSchaltuhr>();
    RegisterClass<TBTTrigger>();
    RegisterClass<TBTSysTime>();
    RegisterClass<TBTSysDate>();
    RegisterClass<TBTFreqCount>();
    RegisterClass<TBTAuswahlliste>();
    RegisterClass<TBT_Analyser>();
    RegisterClass<TBTBrowser>();
    RegisterClass<TBTMediaPlayer>();
    RegisterClass<TBT_Scope>();
    // The scope's step looks at the wires of channels A and B by their pins.
    SetNeededPins(TBT_Scope::ClassInfo(), TPinCounts{2, 0});
    // The pin needs set above apply to the scope alone; this class is registered without any.
    RegisterClass<TBTStiftplotter>();
}

}  // namespace nemrix
