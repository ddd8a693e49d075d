/*
 * Sets up the shared register class with width 4 and the last flag true, which marks the
 * transparent latch.
 */
#include "components/digital/BT_Register_4Bit_transparent.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG4_TMember = {{"4LAT", {"4-bit Latch", "Latch (4-bit)", "Latch 4 bits"}, {"Latch (4)", "Latch (4)", "Latch (4)"}}, 4, true};
}  // namespace

TBTREG4_T::TBTREG4_T() : TRegisterBT(kBTREG4_TMember) {}

}  // namespace nemrix
