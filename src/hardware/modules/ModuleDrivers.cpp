#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"
#include "hardware/modules/IO_ADA16_2.h"
#include "hardware/modules/IO_ADA8.h"
#include "hardware/modules/IO_CSI7001.h"
#include "hardware/modules/Io_8255.h"
#include "hardware/modules/Io_elvan.h"
#include "hardware/modules/Io_pio32.h"
#include "hardware/modules/io_Hygrotec_Relaiskarte_mit_Watchdog.h"

namespace nemrix {

void RegisterModuleDrivers() {
    RegisterGamePad();
    // Port cards.
    Register8255Interface();
    RegisterPio32();
    RegisterElvAnalyser();
    RegisterCsi7001();
    RegisterAda8();
    RegisterAda162();
    RegisterWatchdogRel();
}

}  // namespace nemrix
