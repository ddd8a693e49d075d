/*
 * Sets up TCounterBT as a 16-bit counter up to 65535; the last field of the record turns on
 * loading.
 */
#include "components/digital/BT_Zaehler_16Bit_ladbar.h"

namespace nemrix {

namespace {
const TCounterMember kBTCNTL16Member = {{"Z16BINL", {"16-bit Z\xE4hler\r(ladbar)", "Counter (16 bit)\rwith load", "Coumpteur 16 bits\ravec chargement"}, {"Z\xE4hler, ladbar (16)", "Counter (16)", "Compteur (16)"}}, 16, 65535, true};
}  // namespace

TBTCNTL16::TBTCNTL16() : TCounterBT(kBTCNTL16Member) {}

}  // namespace nemrix
