/*
 * Sets up TCounterBT as a 4-bit counter without load, whose highest count is 15, all bits set.
 */
#include "components/digital/BT_Zaehler_4Bit.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNT4Member = {{"ZBIN", {"4-bit Z\xE4hler", "Counter\r(4 bit)", "Compteur\r4 bits"}, {"Z\xE4hler (4)", "Counter (4)", "Compteur (4)"}}, 4, 15, false};
}  // namespace

TBTCNT4::TBTCNT4() : TCounterBT(kBTCNT4Member) {}

}  // namespace nemrix
