/*
 * Sets up the shared register class with width 16 and the last flag true, as a transparent latch.
 */
#include "components/digital/BT_Register_16Bit_transparent.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG16_TMember = {{"16LAT", {"16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"}, {"Latch (16)", "Latch (16)", "Latch (16)"}}, 16, true};
}  // namespace

TBTREG16_T::TBTREG16_T() : TRegisterBT(kBTREG16_TMember) {}

}  // namespace nemrix
