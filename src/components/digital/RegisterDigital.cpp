#include "components/digital/RegisterDigital.h"

#include "components/digital/BT_Inverter.h"
#include "components/digital/Bt_And.h"
#include "components/digital/Bt_exor.h"
#include "components/digital/Bt_nand.h"
#include "components/digital/Bt_nor.h"
#include "components/digital/Bt_or.h"
#include "components/digital/BT_Taktgeber_slow.h"
#include "components/digital/BT_Taktgeber_einstellbar_slow.h"
#include "components/digital/BT_Taktgeber_fast.h"
#include "components/digital/BT_Taktgeber_einstellbar_fast.h"
#include "components/digital/Bt_rsff.h"
#include "components/digital/Bt_rsffz.h"
#include "components/digital/Bt_rsfff.h"
#include "components/digital/Bt_JKFF.h"
#include "components/digital/Bt_dffz.h"
#include "components/digital/Bt_dfff.h"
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
    // Clock generators.
    RegisterClass<TBTTaktgeber>();
    RegisterClass<TBTTaktgeber_ES>();
    RegisterClass<TBTHiTakt>();
    RegisterClass<TBTVCO>();
    // Flip-flops.
    RegisterClass<TBTRSFF>();
    RegisterClass<TBTRSFFZ>();
    RegisterClass<TBTRSFFF>();
    RegisterClass<TBTJKFF>();
    RegisterClass<TBTDFFZ>();
    RegisterClass<TBTDFFF>();
}

}  // namespace nemrix
