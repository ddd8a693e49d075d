#include "hardware/boards/BoardDrivers.h"

#include "hardware/boards/io_PMD1008.h"
#include "hardware/boards/io_PMD1024.h"
#include "hardware/boards/io_PMD1208.h"
#include "hardware/boards/io_PMD1608.h"
#include "hardware/boards/io_PMD_31xx.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"

namespace nemrix {

void RegisterBoardDrivers() {
    RegisterK8055Driver();
    RegisterK8061Driver();
    RegisterPMD1008Driver();
    RegisterPMD1208Drivers();
    RegisterPMD1608Driver();
    RegisterPMD1024Driver();
    RegisterPMD31xxDriver();
}

}  // namespace nemrix
