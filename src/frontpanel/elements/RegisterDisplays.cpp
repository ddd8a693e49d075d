#include "frontpanel/elements/RegisterDisplays.h"

#include "core/ClassRegistry.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"

namespace nemrix {

void RegisterDisplayComponents() {
    RegisterClass<TBTZeiger>();
}

}  // namespace nemrix
