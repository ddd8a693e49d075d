/*
 * Enters the analog component classes in the class registry, one RegisterClass instantiation per
 * class. The work happens only when RegisterAnalogComponents is called; nothing here registers a
 * class during static initialisation. Each class is named by its C++ type, so its header has to be
 * included above, and a new component needs both an include and a call. The two lists are in
 * different orders and nothing compares them: an include without its call still compiles, and the
 * class is then not registered here.
 */
#include "components/analog/RegisterAnalog.h"

#include "components/analog/BT_2_Punkt_Regler.h"
#include "components/analog/BT_AD_Wandler.h"
#include "components/analog/BT_Addition.h"
#include "components/analog/BT_Analog_Delay.h"
#include "components/analog/BT_DA_Wandler.h"
#include "components/analog/BT_DT1_Glied.h"
#include "components/analog/BT_Differenzierer.h"
#include "components/analog/BT_Division.h"
#include "components/analog/BT_Festwert.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/BT_Inkretment.h"
#include "components/analog/BT_Integrierer.h"
#include "components/analog/BT_Math.h"
#include "components/analog/BT_Multiplikation.h"
#include "components/analog/BT_PD_Regler.h"
#include "components/analog/BT_PID_Regler.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/analog/BT_PT1_Glied.h"
#include "components/analog/BT_PT2_Glied.h"
#include "components/analog/BT_P_Regler.h"
#include "components/analog/BT_Polynom.h"
#include "components/analog/BT_Spiel.h"
#include "components/analog/BT_Subtraktion.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/analog/BT_Korrekturtabelle.h"
#include "components/analog/BT_Jump.h"
#include "components/analog/BT_Jump_Target.h"
#include "components/analog/BT_SimStop.h"
#include "components/analog/BT_TestPunkt.h"
#include "components/analog/BT_RangeCheck.h"
#include "components/analog/BT_Totzone.h"
#include "components/analog/BT_AnalogMux.h"
#include "components/analog/BT_AnalogVergleicher.h"
#include "components/analog/BT_Funktionsgenerator.h"
#include "components/analog/BT_Gain.h"
#include "components/analog/BT_Limiter.h"
#include "components/analog/BT_Offset.h"
#include "components/analog/BT_Pulsgenerator.h"
#include "components/analog/BT_Rampengenerator.h"
#include "components/analog/BT_Random.h"
#include "components/analog/BT_Relais.h"
#include "components/analog/BT_Relais_2.h"
#include "components/analog/BT_Sample_and_Hold.h"
#include "components/analog/BT_VCC.h"
#include "components/analog/BT_Verstaerker.h"
#include "components/analog/Bt_AnalogDemux.h"
#include "core/model/ClassRegistry.h"

namespace nemrix {

// Runs straight through without a condition or a result to check. An exception from one call would
// leave the later classes unregistered, because nothing catches it here. No flag records that the
// function has run, so a second call repeats every registration.
void RegisterAnalogComponents() {
    // Arithmetic.
    RegisterClass<TBTAdd>();
    RegisterClass<TBTSub>();
    RegisterClass<TBTMul>();
    RegisterClass<TBTDiv>();
    // Formula.
    RegisterClass<TBTFormel>();
    // Integrator, differentiator and delay elements.
    RegisterClass<TBTIntegrierer>();
    RegisterClass<TBTDifferenzierer>();
    RegisterClass<TBTPT1>();
    RegisterClass<TBTPT2>();
    RegisterClass<TBTDT1>();
    // Static elements, converters, functions and sources.
    RegisterClass<TBT_2_Punkt_Regler>();
    // Some class names carry an underscore after TBT and others do not; the template argument has
    // to match the declaration exactly.
    RegisterClass<TBT_Spiel>();
    RegisterClass<TBT_Totzone>();
    RegisterClass<TBTADC>();
    RegisterClass<TBTDAC>();
    RegisterClass<TBTMath>();
    RegisterClass<TBTPolynom>();
    // The spelling Inkretment is the identifier itself, so changing it here alone would break the
    // build.
    RegisterClass<TBT_Inkretment>();
    RegisterClass<TBT_AnalogDelay>();
    RegisterClass<TBTFest>();
    // Controllers.
    RegisterClass<TBT_P_Regler>();
    RegisterClass<TBT_PI_Regler>();
    RegisterClass<TBT_PID_Regler>();
    RegisterClass<TBT_PD_Regler>();
    // Averaging and correction.
    RegisterClass<TBTMittelwert>();
    RegisterClass<TBTKorrekturtabelle>();
    // Jumps and run control.
    RegisterClass<TBTJump>();
    // The jump and its target are separate types, so each needs its own call.
    RegisterClass<TBTJumpTarget>();
    RegisterClass<TBTStop>();
    RegisterClass<TBTTestpunkt>();
    RegisterClass<TBTRangeCheck>();
    // Generators and sources.
    RegisterClass<TBTFktGenerator>();
    RegisterClass<TBTPulse>();
    RegisterClass<TBTRampenGenerator>();
    RegisterClass<TBTRandom>();
    RegisterClass<TBTVcc>();
    // Comparator, sample and hold, relays and analog multiplexers.
    RegisterClass<TBTAnalogVgl>();
    RegisterClass<TBTSample>();
    RegisterClass<TBTRelais>();
    // A type of its own beside TBTRelais; registering one does not cover the other.
    RegisterClass<TBTRelais_2>();
    RegisterClass<TBTAnalogMux>();
    // The header of this class is spelled Bt_ with a small t, which matters on case-sensitive file
    // systems.
    RegisterClass<TBTAnalogDemux>();
    // Amplifiers and limiter.
    RegisterClass<TBTVerstaerker>();
    RegisterClass<TBTGain>();
    RegisterClass<TBTOffset>();
    RegisterClass<TBTLimiter>();
}

}  // namespace nemrix
