#include "components/digital/RegisterDigital.h"

#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "core/ClassRegistry.h"

namespace nemrix {

void RegisterDigitalComponents() {
    // Gates, in the order of the main window's list.
    RegisterClass<TBTInverter>();
    RegisterClass<TBTAnd>();
    RegisterClass<TBTOr>();
    RegisterClass<TBTNand>();
    RegisterClass<TBTNor>();
    RegisterClass<TBTExor>();
}

}  // namespace nemrix
