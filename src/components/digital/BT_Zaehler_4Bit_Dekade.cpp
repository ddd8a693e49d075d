/*
 * Sets up TCounterBT as a decade counter without load: 4 bits wide, but limited to 9.
 */
#include "components/digital/BT_Zaehler_4Bit_Dekade.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNT4DMember = {{"ZDEK", {"4-bit Z\xE4hler\r(dekade)", "Decade counter\r(4 bit)", "Compteur d\xE9" "cade\r4 bits"}, {"Z\xE4hler (Dez)", "D-counter", "Compteur-D"}}, 4, 9, false};
}  // namespace

TBTCNT4D::TBTCNT4D() : TCounterBT(kBTCNT4DMember) {}

}  // namespace nemrix
