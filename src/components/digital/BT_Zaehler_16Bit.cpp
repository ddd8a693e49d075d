/*
 * Sets up TCounterBT as a 16-bit counter without load, whose highest count is 65535, all bits set.
 */
#include "components/digital/BT_Zaehler_16Bit.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNT16Member = {{"Z16BIN", {"16-bit Z\xE4hler", "Counter\r(16 bit)", "Compteur\r16 bits"}, {"Z\xE4hler (16)", "Counter (16)", "Compteur (16)"}}, 16, 65535, false};
}  // namespace

TBTCNT16::TBTCNT16() : TCounterBT(kBTCNT16Member) {}

}  // namespace nemrix
