#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"
#include "hardware/modules/IO_CSI7002.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/Io_rel.h"
#include "hardware/modules/Io_relse.h"
#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/Io_Voltcraft_LCR_4080.h"
#include "hardware/modules/Io_sios.h"
#include "hardware/modules/io_ELV_Interface.h"
#include "hardware/modules/io_HTRONIC_USB_8_Kanal.h"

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
}

}  // namespace nemrix
