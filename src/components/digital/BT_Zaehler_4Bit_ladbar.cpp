/*
 * Sets up TCounterBT as a 4-bit counter up to 15; the last field of the record turns on loading.
 */
#include "components/digital/BT_Zaehler_4Bit_ladbar.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNTLMember = {{"ZBINL", {"4-bit Z\xE4hler\r(ladbar)", "Counter\rwith load (4 bit)", "Compteur avec\rchargement 4 bits"}, {"Z\xE4hler, ladbar (4)", "Counter (4)", "Compteur (4)"}}, 4, 15, true};
}  // namespace

TBTCNTL::TBTCNTL() : TCounterBT(kBTCNTLMember) {}

}  // namespace nemrix
