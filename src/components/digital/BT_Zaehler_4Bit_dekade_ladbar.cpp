/*
 * Sets up TCounterBT as a loadable decade counter, 4 bits wide with the limit 9.
 */
#include "components/digital/BT_Zaehler_4Bit_dekade_ladbar.h"

namespace nemrix {

namespace {
// The French texts are split after \xE9 because the letters "cade" are hex digits and would join
// the escape.
const TCounterMember kBTCNTLDMember = {{"ZDEKL", {"4-bit Z\xE4hler\r(dekade, ladbar)", "Decade counter\rwith load", "Compteur d\xE9" "cade\ravec chargement"}, {"Z\xE4hler, ladbar (Dez)", "Decade counter", "Compteur d\xE9" "cade"}}, 4, 9, true};
}  // namespace

TBTCNTLD::TBTCNTLD() : TCounterBT(kBTCNTLDMember) {}

}  // namespace nemrix
