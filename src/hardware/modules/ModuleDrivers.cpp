#include "hardware/modules/ModuleDrivers.h"

namespace nemrix {

void RegisterModuleDrivers() {}

}  // namespace nemrix
