#include "hardware/boards/BoardDrivers.h"

#include "hardware/boards/io_Meilhaus_IDS.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"

namespace nemrix {

void RegisterBoardDrivers() {
    RegisterK8055Driver();
    RegisterK8061Driver();
    RegisterIDSDriver();
}

}  // namespace nemrix
