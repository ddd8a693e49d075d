/*
 * Gathers the registration of the board drivers behind one call. RegisterBoardDrivers runs down a
 * fixed list and leaves three groups, the Meilhaus, serial-byte and BMC boards, to functions that
 * can also be called alone. FreeMeilhausLibraries is the counterpart at the end of the program and
 * covers only part of the Meilhaus group. Nothing here keeps state or looks at a result, so a
 * registration that fails would not show at this level.
 */
#include "hardware/boards/BoardDrivers.h"

#include "hardware/boards/IO_ELV_BAT.h"
#include "hardware/boards/IO_BMC_Device.h"
#include "hardware/boards/IO_BMC_LIBADX.h"
#include "hardware/boards/IO_BMC_PC20.h"
#include "hardware/boards/IO_BMC_USB_AD16f.h"
#include "hardware/boards/IO_BMC_iM_AD25a.h"
#include "hardware/boards/IO_LabJack_U12.h"
#include "hardware/boards/IO_MEMPIO.h"
#include "hardware/boards/io_BMC_memADDA.h"
#include "hardware/boards/io_BMC_memADfo.h"
#include "hardware/boards/IO_LabJack_UE9.h"
#include "hardware/boards/IO_Meilhaus_8254_Counter.h"
#include "hardware/boards/IO_PCE_Handhelds.h"
#include "hardware/boards/Io_Voltcraft_IR365RF.h"
#include "hardware/boards/IO_Ravar_USB_IO24_II.h"
#include "hardware/boards/IO_Velleman_K8056_Relaiskarte.h"
#include "hardware/boards/Io_Fischertechnik_Intelligent_Interface_mit_Extension.h"
#include "hardware/boards/Io_DT_OpenLayer_AD_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_CT_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DA_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DIN_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DOUT_Subsystem.h"
#include "hardware/boards/IO_Meilhaus_ME1000.h"
#include "hardware/boards/IO_Meilhaus_ME1400.h"
#include "hardware/boards/IO_Meilhaus_ME4600.h"
#include "hardware/boards/IO_Meilhaus_ME630.h"
#include "hardware/boards/IO_Meilhaus_ME8100.h"
#include "hardware/boards/IO_Meilhaus_ME9x.h"
#include "hardware/boards/io_AKModulBus_AD210.h"
#include "hardware/boards/io_AKModulBus_RD30.h"
#include "hardware/boards/io_AKModulBus_Relais_Interface.h"
#include "hardware/boards/io_AKModulBus_WR64.h"
#include "hardware/boards/io_HTRONIC_HB627.h"
#include "hardware/boards/io_HTRONIC_HB628.h"
#include "hardware/boards/io_LabJack_U3.h"
#include "hardware/boards/io_LabJack_U6.h"
#include "hardware/boards/IO_WASCO_PCI.h"
#include "hardware/boards/io_Meilhaus_IDS.h"
#include "hardware/boards/io_ELV_SLA1.h"
#include "hardware/boards/io_ELV_UDA7.h"
#include "hardware/boards/io_PMD1008.h"
#include "hardware/boards/io_PMD1024.h"
#include "hardware/boards/io_PMD1208.h"
#include "hardware/boards/io_PMD1608.h"
#include "hardware/boards/io_PMD_31xx.h"
#include "hardware/boards/io_PMD_RL_Temp.h"
#include "hardware/boards/io_TCTEC_Super4Rel.h"
#include "hardware/boards/io_TCTEC_Top16.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"
#include "hardware/boards/Io_Fischertechnik_RoboInterface.h"
#include "hardware/boards/Io_USB_Warrior.h"
#include "hardware/boards/io_Quancom_USBREL8.h"
#include "hardware/boards/io_Velleman_K8000.h"
#include "hardware/boards/Io_Phidgets_IFK.h"
#include "hardware/boards/io_Deditec_ReadDI.h"
#include "hardware/boards/io_Schmidt_ETDL.h"

namespace nemrix {

// RegisterBoardDrivers runs this too, so a program that calls both goes through these
// registrations twice.
void RegisterMeilhausDrivers() {
    RegisterME4600Driver();
    RegisterME1400Driver();
    RegisterME1000Driver();
    RegisterME630Driver();
    RegisterME9xDrivers();
    RegisterME8100Driver();
    RegisterME8254Driver();
}

// Frees five libraries against seven registrations above; RegisterME1000Driver and
// RegisterME8254Driver have no counterpart here. Code in an unloaded library can no longer be
// called, so the drivers of these boards must have finished their work before this runs.
void FreeMeilhausLibraries() {
    // By the header's list this is the library of the ME-4600 boards, though the function carries
    // another number.
    FreeME4000Library();
    FreeME630Library();
    FreeME9xLibrary();
    FreeME1400Library();
    FreeME8100Library();
}

// A new driver needs its header included above and a call here or in one of the three groups;
// without it, stored projects and the palette cannot name the driver.
void RegisterBoardDrivers() {
    RegisterK8055Driver();
    RegisterPhidgetsDrivers();
    RegisterDelibDrivers();
    RegisterETDLDrivers();
    RegisterK8061Driver();
    RegisterK8000Drivers();
    RegisterQuancomDrivers();
    RegisterWarriorDrivers();
    RegisterRoboInterfaceDriver();
    RegisterMeilhausDrivers();
    RegisterIDSDriver();
    RegisterPMD1008Driver();
    RegisterPMD1208Drivers();
    RegisterPMD1608Driver();
    RegisterPMD1024Driver();
    RegisterPMD31xxDriver();
    RegisterPMDTempDrivers();
    RegisterLabJackUE9Drivers();
    RegisterLabJackU3Driver();
    RegisterLabJackU6Driver();
    RegisterWascoDriver();
    RegisterOpenLayerADDriver();
    RegisterOpenLayerDADriver();
    RegisterOpenLayerDOUTDriver();
    RegisterOpenLayerDINDriver();
    RegisterOpenLayerCTDriver();
    RegisterSuper4RelDriver();
    RegisterTop16Driver();
    RegisterUDA7Driver();
    RegisterSLA1Driver();
    RegisterElvBatDriver();
    // This group and the next are defined further down; their declarations in the header allow the
    // calls here.
    RegisterSerialByteDrivers();
    RegisterBMCDrivers();
    RegisterLabJackU12Driver();
}

void RegisterSerialByteDrivers() {
    RegisterFischertechnikIntelligentDrivers();
    RegisterRavarDriver();
    RegisterK8056Driver();
    RegisterPCEDriver();
    // From here on the classes are registered directly by type instead of through a function of
    // their own, so another one takes its header and one line.
    RegisterClass<TAD210>();
    RegisterClass<TWR64>();
    RegisterClass<TRD30>();
    RegisterClass<TRelInt>();
    RegisterClass<TIR365RF>();
    RegisterClass<THTronic_BT_Modul>();
    RegisterClass<THTronic_HB627>();
    RegisterClass<THTronic_HB628>();
}

// Names no driver class itself: each call leaves the choice of classes to the board's own unit, so
// a further class for one of these boards need not change this list.
void RegisterBMCDrivers() {
    RegisterMEMPIODrivers();
    RegisterMemADDADrivers();
    RegisterMemADfoDriver();
    RegisterPC20Driver();
    RegisterLibadxDriver();
    RegisterAD25ADriver();
    RegisterBMCDeviceDriver();
    RegisterAD16fDriver();
}

}  // namespace nemrix
