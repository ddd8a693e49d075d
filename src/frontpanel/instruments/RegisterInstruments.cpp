#include "frontpanel/instruments/RegisterInstruments.h"

#include "core/ClassRegistry.h"
#include "frontpanel/instruments/Bt_graf.h"

namespace nemrix {

void RegisterInstrumentComponents() { RegisterClass<TBTGraf>(); }

}  // namespace nemrix
