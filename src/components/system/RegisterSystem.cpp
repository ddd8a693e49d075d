#include "components/system/RegisterSystem.h"

namespace nemrix {

void RegisterSystemComponents() {}

}  // namespace nemrix
