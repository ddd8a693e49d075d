#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"
#include "hardware/modules/IO_HT_Feuchte.h"
#include "hardware/modules/IO_HT_Temp16.h"
#include "hardware/modules/IO_HT_Wetter.h"
#include "hardware/modules/IO_Wetter.h"
#include "hardware/modules/Io_hytec.h"
#include "hardware/modules/IO_ADA16_2.h"
#include "hardware/modules/IO_ADA8.h"
#include "hardware/modules/IO_CSI7001.h"
#include "hardware/modules/IO_CSI7002.h"
#include "hardware/modules/IO_USB_CompuLab.h"
#include "hardware/modules/IO_USB_Serai812.h"
#include "hardware/modules/IO_ELV_UIO88.h"
#include "hardware/modules/IO_LCD.h"
#include "hardware/modules/IO_M232.h"
#include "hardware/modules/Io_8255.h"
#include "hardware/modules/Io_ELV_IO88.h"
#include "hardware/modules/Io_ELV_UAD8.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/Io_elvan.h"
#include "hardware/modules/Io_pio32.h"
#include "hardware/modules/Io_rel.h"
#include "hardware/modules/Io_relse.h"
#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/Io_sios.h"
#include "hardware/modules/io_ELV_Interface.h"
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"
#include "hardware/modules/io_Hygrotec_Relaiskarte_mit_Watchdog.h"

namespace nemrix {

void RegisterModuleDrivers() {
    RegisterGamePad();
    RegisterSerRelais();
    RegisterRelaiskarte();
    RegisterCompuLab();
    RegisterSios();
    RegisterELVInterface();
    RegisterCSI7002();
    RegisterLCR4080();
    RegisterAN80();
    RegisterHTronicUsb();
    RegisterCompulabUsb();
    RegisterSerai812Usb();
    RegisterUIO88();
    RegisterUAD8();
    RegisterM232();
    RegisterIO88();
    // Port cards.
    Register8255Interface();
    RegisterPio32();
    RegisterElvAnalyser();
    RegisterCsi7001();
    RegisterAda8();
    RegisterAda162();
    RegisterWatchdogRel();
    RegisterLcdDriver();
    // Sensor receivers and sensor systems.
    RegisterWettersensor();
    RegisterHygrotec();
    RegisterHTTemp16();
    RegisterHTFeuchte();
    RegisterHTWetter();
}

}  // namespace nemrix
