#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"
#include "hardware/modules/IO_CSI7002.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/Io_rel.h"
#include "hardware/modules/Io_relse.h"
#include "hardware/modules/Io_sios.h"
#include "hardware/modules/io_ELV_Interface.h"

namespace nemrix {

void RegisterModuleDrivers() {
    RegisterGamePad();
    RegisterSerRelais();
    RegisterRelaiskarte();
    RegisterCompuLab();
    RegisterSios();
    RegisterELVInterface();
    RegisterCSI7002();
}

}  // namespace nemrix
