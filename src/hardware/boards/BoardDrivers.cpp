#include "hardware/boards/BoardDrivers.h"

#include "hardware/boards/IO_LabJack_UE9.h"
#include "hardware/boards/IO_Meilhaus_8254_Counter.h"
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
#include "hardware/boards/io_LabJack_U3.h"
#include "hardware/boards/io_LabJack_U6.h"
#include "hardware/boards/IO_WASCO_PCI.h"
#include "hardware/boards/io_Meilhaus_IDS.h"
#include "hardware/boards/io_PMD1008.h"
#include "hardware/boards/io_PMD1024.h"
#include "hardware/boards/io_PMD1208.h"
#include "hardware/boards/io_PMD1608.h"
#include "hardware/boards/io_PMD_31xx.h"
#include "hardware/boards/io_PMD_RL_Temp.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"
#include "hardware/boards/Io_Fischertechnik_RoboInterface.h"
#include "hardware/boards/Io_USB_Warrior.h"
#include "hardware/boards/io_Quancom_USBREL8.h"
#include "hardware/boards/io_Velleman_K8000.h"

namespace nemrix {

void RegisterMeilhausDrivers() {
    RegisterME4600Driver();
    RegisterME1400Driver();
    RegisterME1000Driver();
    RegisterME630Driver();
    RegisterME9xDrivers();
    RegisterME8100Driver();
    RegisterME8254Driver();
}

void FreeMeilhausLibraries() {
    FreeME4000Library();
    FreeME630Library();
    FreeME9xLibrary();
    FreeME1400Library();
    FreeME8100Library();
}

void RegisterBoardDrivers() {
    RegisterK8055Driver();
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
}

}  // namespace nemrix
