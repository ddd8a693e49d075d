/*
 * Sets up TCounterBT as an 8-bit counter up to 255; the last field of the record turns on loading.
 */
#include "components/digital/BT_Zaehler_8Bit_ladbar.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNTL8Member = {{"Z8BINL", {"8-bit Z\xE4hler\r(ladbar)", "Counter (8 bit)\rwith load", "Compteur avec\rchargement 8 bits"}, {"Z\xE4hler, ladbar (8)", "Counter (8)", "Compteur (8)"}}, 8, 255, true};
}  // namespace

TBTCNTL8::TBTCNTL8() : TCounterBT(kBTCNTL8Member) {}

}  // namespace nemrix
