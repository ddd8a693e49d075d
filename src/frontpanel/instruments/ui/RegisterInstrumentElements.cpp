/*
 * Makes the instrument elements known to the program and sets down what has to happen when an
 * element is joined to its circuit component. Element classes go into the class registry; for
 * components that need more, a completion step is stored under the component's class name. The
 * simple steps let the component connect itself to its element, while those of the analyser and
 * the scope also build the window inside it. A renaming step keeps the captions of these two
 * windows current. Nothing is connected or built during registration: the steps are callbacks that
 * run later.
 */
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"

#include "core/model/ClassRegistry.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "frontpanel/instruments/BT_Stoppuhr.h"
#include "frontpanel/instruments/Bt_Auswahlliste.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr_taeglich.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr_woechentlich.h"
#include "frontpanel/instruments/ui/FP_Stoppuhr.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/FP_WebBrowser.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/ui/FrontCoupling.h"

namespace nemrix {

void RegisterInstrumentElements() {
    InstallElementOpsResolver();
    RegisterClass<TFPGraf>();
    RegisterClass<TTabelle>();
    RegisterClass<TMediPlayer>();
    RegisterClass<TFP_Browser>();
    RegisterClass<TFPXY>();
    RegisterClass<TStopUhr>();
    RegisterClass<TSchaltUhr>();
    RegisterClass<TTagesSchaltuhr>();
    RegisterClass<TWochenSchaltuhr>();
    RegisterClass<TStiftplotter>();
    // The recorder element's four notifications reach its component.
    RegisterElementCompletion("TBTGraf", [](TIOBauteil& component, TFP_Element&) {
        if (auto* recorder = dynamic_cast<TBTGraf*>(&component)) recorder->ConnectElement();
    });
    // The stopwatch's start, stop and reset.
    RegisterElementCompletion("TBTStopUhr", [](TIOBauteil& component, TFP_Element&) {
        if (auto* watch = dynamic_cast<TBTStopUhr*>(&component)) watch->ConnectElement();
    });
    // The alarm clock's reset (bound again at every run start).
    RegisterElementCompletion("TBTSchaltUhr", [](TIOBauteil& component, TFP_Element&) {
        if (auto* alarm = dynamic_cast<TBTSchaltUhr*>(&component)) alarm->ConnectElement();
    });
    // The selection list's changed items re-size the hex selection's bit outputs.
    RegisterElementCompletion("TBTAuswahlliste", [](TIOBauteil& component, TFP_Element&) {
        if (auto* selection = dynamic_cast<TBTAuswahlliste*>(&component)) selection->ConnectElement();
    });
    RegisterClass<TFP_Analyser>();
    // The analyser's window: made, docked into the element, captioned and given the component's
    // settings; it goes with the element. Numbered anew, the component captions it again.
    RegisterElementCompletion("TBT_Analyser", [](TIOBauteil& component, TFP_Element& element) {
        auto* analyser = dynamic_cast<TBT_Analyser*>(&component);
        auto* host = dynamic_cast<TFP_Analyser*>(&element);
        // Both sides have to be of the expected class before a window is made; otherwise the
        // element stays without one.
        if (analyser == nullptr || host == nullptr) return;
        // The host is the window's Qt parent and so deletes it with itself. Docking comes before
        // the two calls below because the caption and the settings are meant for that window.
        host->DockWindow(new TMyAnalyser(host));
        analyser->SetFormCaption();
        analyser->ApplySettingsToForm();
    });
    // Only the caption is renewed: the window and the settings the user has changed in it stay as
    // they are.
    RegisterElementRenaming("TBT_Analyser", [](TIOBauteil& component, TFP_Element&) {
        if (auto* analyser = dynamic_cast<TBT_Analyser*>(&component)) analyser->SetFormCaption();
    });
    RegisterClass<TFP_Scope>();
    // The scope's window likewise.
    RegisterElementCompletion("TBT_Scope", [](TIOBauteil& component, TFP_Element& element) {
        auto* scope = dynamic_cast<TBT_Scope*>(&component);
        auto* host = dynamic_cast<TFP_Scope*>(&element);
        if (scope == nullptr || host == nullptr) return;
        // A new scope window has no selection in its volts-per-division lists and stands at 10 V
        // on both channels.
        host->DockWindow(new TOscillograph(host));
        scope->SetFormCaption();
        // Applying the stored settings replaces these starting values, so leaving it out would
        // show the lists empty.
        scope->ApplySettingsToForm();
    });
    // As with the analyser, the window is neither rebuilt nor given its settings again, so a trace
    // on the display survives the renaming.
    RegisterElementRenaming("TBT_Scope", [](TIOBauteil& component, TFP_Element&) {
        if (auto* scope = dynamic_cast<TBT_Scope*>(&component)) scope->SetFormCaption();
    });
}

}  // namespace nemrix
