#include "hardware/modules/ModuleDrivers.h"

#include "hardware/modules/GamePad.h"

namespace nemrix {

void RegisterModuleDrivers() {
    RegisterGamePad();
}

}  // namespace nemrix
