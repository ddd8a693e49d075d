/*
 * Runs the registration function of each driver family in one fixed sequence. Every call is
 * unconditional and takes no arguments, and no result is checked; an exception from one of them
 * would leave the function and skip the calls after it. A driver takes part through two entries
 * here, the include that declares its function and the call itself. The calls are grouped by the
 * way the devices are connected, so one maker's devices can appear in several groups.
 */
#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"
#include "hardware/modules/IO_BK1856D.h"
#include "hardware/modules/IO_ChromoFlex.h"
#include "hardware/modules/IO_DLP.h"
#include "hardware/modules/IO_IBP.h"
#include "hardware/modules/IO_Trumeter.h"
#include "hardware/modules/IO_UserInterface.h"
#include "hardware/modules/IO_Kolter_DAC416.h"
#include "hardware/modules/IO_Kolter_ISA.h"
#include "hardware/modules/IO_Kolter_PCI_Analog.h"
#include "hardware/modules/IO_Kolter_PCI_Digital.h"
#include "hardware/modules/IO_EasyBus.h"
#include "hardware/modules/IO_HT_Feuchte.h"
#include "hardware/modules/IO_HT_Temp16.h"
#include "hardware/modules/IO_HT_Wetter.h"
#include "hardware/modules/IO_HID_OAK.h"
#include "hardware/modules/IO_Wetter.h"
#include "hardware/modules/Io_hytec.h"
#include "hardware/modules/IO_ADA16_2.h"
#include "hardware/modules/IO_ADA8.h"
#include "hardware/modules/IO_ADS12.h"
#include "hardware/modules/IO_CSI7001.h"
#include "hardware/modules/IO_CSI7002.h"
#include "hardware/modules/IO_USB_CompuLab.h"
#include "hardware/modules/IO_USB_Serai812.h"
#include "hardware/modules/IO_KolterUSB.h"
#include "hardware/modules/IO_VModul.h"
#include "hardware/modules/IO_VModulAD.h"
#include "hardware/modules/IO_VolqurCalvir.h"
#include "hardware/modules/IO_VolqurFreq.h"
#include "hardware/modules/IO_VolqurIncr.h"
#include "hardware/modules/IO_VolqurMulti.h"
#include "hardware/modules/IO_ELV_UIO88.h"
#include "hardware/modules/IO_LCD.h"
#include "hardware/modules/IO_LTC2400.h"
#include "hardware/modules/IO_M232.h"
#include "hardware/modules/IO_S18_API.h"
#include "hardware/modules/IO_S610.h"
#include "hardware/modules/IO_S610_API.h"
#include "hardware/modules/IO_S812.h"
#include "hardware/modules/IO_S812_API.h"
#include "hardware/modules/IO_HygroSens_USB_32In_32Out.h"
#include "hardware/modules/IO_HygroSens_USB_OUT8_IN8_AD4_DA.h"
#include "hardware/modules/IO_HygroSens_USB_Relaiskarte.h"
#include "hardware/modules/IO_CH341A.h"
#include "hardware/modules/IO_USBVEXO7.h"
#include "hardware/modules/IO_VOLQUR.h"
#include "hardware/modules/Io_8255.h"
#include "hardware/modules/Io_Con8K_API.h"
#include "hardware/modules/Io_ads12_API.h"
#include "hardware/modules/Io_ELV_IO88.h"
#include "hardware/modules/Io_ELV_UAD8.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/Io_con8k.h"
#include "hardware/modules/Io_elvan.h"
#include "hardware/modules/Io_pio32.h"
#include "hardware/modules/Io_rel.h"
#include "hardware/modules/Io_relse.h"
#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/Io_sios.h"
#include "hardware/modules/io_ELV_CSI8.h"
#include "hardware/modules/io_ELV_Interface.h"
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"
#include "hardware/modules/io_S18.h"
#include "hardware/modules/io_Hygrotec_Relaiskarte_mit_Watchdog.h"
#include "hardware/modules/io_Voltcraft_AD_USB3.h"
#include "hardware/modules/io_Voltcraft_AD_USB4.h"

namespace nemrix {

// Leaving out a call still compiles, even with the include in place; the gap shows only at run
// time, when a stored project or the palette needs the class. Nothing here guards against a second
// run, so calling it once is up to the caller.
void RegisterModuleDrivers() {
    RegisterGamePad();
    RegisterSerRelais();
    RegisterRelaiskarte();
    // The COM-port CompuLAB; RegisterCompulabUsb further down is a separate function whose name
    // differs in the case of one letter as well as in the suffix.
    RegisterCompuLab();
    RegisterSios();
    RegisterELVInterface();
    // The CSI7002 is registered here, whereas the CSI7001 comes with the port cards below.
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
    RegisterElvCsi8();
    // Port cards.
    Register8255Interface();
    RegisterPio32();
    RegisterElvAnalyser();
    RegisterCsi7001();
    RegisterAda8();
    RegisterAda162();
    RegisterWatchdogRel();
    // Kolter devices are spread over several groups: cards here, modules on modem lines and USB
    // modules further down.
    RegisterKolterIsaCards();
    RegisterPciAnalogkarte();
    RegisterDac416();
    RegisterKolterPciDigitalCards();
    // Converters on a COM port's modem lines, by the register road and by the line road.
    RegisterSerai18();
    // The Api calls are the second of the two roads. Serai18, Serai610, Serai812, 8Kanal and Ads12
    // each have both, and the two calls are independent: removing one takes away only that road's
    // registration.
    RegisterSerai18Api();
    RegisterSerai610();
    RegisterSerai610Api();
    RegisterSerai812();
    RegisterSerai812Api();
    Register8KanalInterface();
    Register8KanalInterfaceApi();
    RegisterAds12();
    RegisterAds12Api();
    // Has a single registration, without an Api counterpart.
    RegisterLtc2400();
    RegisterLcdDriver();
    // Kivra modules: binary requests and replies on a COM port.
    RegisterVolqurFreq();
    // These Volqur calls cover the modules on a COM port; RegisterVolqurModules in the CH341 group
    // is a separate registration and does not replace them.
    RegisterVolqurCalvir();
    RegisterVolqurMulti();
    RegisterVolqurIncr();
    // Sensor receivers and sensor systems.
    RegisterWettersensor();
    RegisterHygrotec();
    RegisterHTTemp16();
    RegisterHTFeuchte();
    RegisterHTWetter();
    // USB modules through vendor controls and libraries.
    RegisterVoltcraftAdUsb3();
    RegisterVoltcraftAdUsb4();
    RegisterHygroSensUsbRelais();
    RegisterHygroSensUsb32();
    RegisterHygroSensUsb8841();
    // CH341 bridge devices.
    RegisterCH341A();
    RegisterVolqurModules();
    RegisterUSBVEXO7();
    // Kolter modules on a COM port's modem lines.
    RegisterVModul();
    RegisterVModulAD();
    RegisterKolterUsbModules();
    // Serial command and text-line devices.
    RegisterBK1856D();
    RegisterDLPDrivers();
    RegisterChromoFlex();
    RegisterTrumeter();
    RegisterIBP();
    RegisterUserInterface();
    // USB sensors and I/O modules on the HID layer.
    RegisterOakDrivers();
    // The EasyBus through its vendor library.
    RegisterEasyBus();
}

}  // namespace nemrix
