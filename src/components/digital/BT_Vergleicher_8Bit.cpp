/*
 * Sets up TComparatorBT as the 8-bit comparator through a constant record of tag, names and width.
 */
#include "components/digital/BT_Vergleicher_8Bit.h"

namespace nemrix {

namespace {
const TAdderMember kBTVGL8Member = {{"VGL", {"8-bit Vergleicher", "Comparator (8 bit)", "Comparateur\r8 bits"}, {"Vergleicher (8)", "Comparator (8)", "Comparateur (8)"}}, 8};
}  // namespace

TBTVGL8::TBTVGL8() : TComparatorBT(kBTVGL8Member) {}

}  // namespace nemrix
