/*
 * Sets up TComparatorBT as the 4-bit comparator through a constant record of tag, names and width.
 */
#include "components/digital/BT_Vergleicher_4Bit.h"

namespace nemrix {

namespace {
const TAdderMember kBTVGL4Member = {{"VGL", {"4-bit Vergleicher", "Comparator (4 bit)", "Comparateur\r4 bits"}, {"Vergleicher (4)", "Comparator (4)", "Comparateur (4)"}}, 4};
}  // namespace

TBTVGL4::TBTVGL4() : TComparatorBT(kBTVGL4Member) {}

}  // namespace nemrix
