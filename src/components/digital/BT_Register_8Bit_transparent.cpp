/*
 * Sets up the shared register class with width 8 and the last flag true, the transparent
 * counterpart of TBTREG8.
 */
#include "components/digital/BT_Register_8Bit_transparent.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG8_TMember = {{"8LAT", {"8-bit Latch", "Latch (8-bit)", "Latch 8 bits"}, {"Latch (8)", "Latch (8)", "Latch (8)"}}, 8, true};
}  // namespace

TBTREG8_T::TBTREG8_T() : TRegisterBT(kBTREG8_TMember) {}

}  // namespace nemrix
