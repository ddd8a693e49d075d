/*
 * Sets up the shared register class with width 2 and the last flag true, for the transparent kind.
 */
#include "components/digital/BT_Register_2Bit_transparent.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG2_TMember = {{"2LAT", {"2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"}, {"Latch (2)", "Latch (2)", "Latch (2)"}}, 2, true};
}  // namespace

TBTREG2_T::TBTREG2_T() : TRegisterBT(kBTREG2_TMember) {}

}  // namespace nemrix
