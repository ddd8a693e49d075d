/*
 * Sets up TCounterBT as an 8-bit counter without load, whose highest count is 255, all bits set.
 */
#include "components/digital/BT_Zaehler_8Bit.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNT8Member = {{"Z8BIN", {"8-bit Z\xE4hler", "Counter\r(8 bit)", "Compteur\r8 bits"}, {"Z\xE4hler (8)", "Counter (8)", "Compteur (8)"}}, 8, 255, false};
}  // namespace

TBTCNT8::TBTCNT8() : TCounterBT(kBTCNT8Member) {}

}  // namespace nemrix
