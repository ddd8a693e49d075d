/*
 * Sets up the shared register class with width 8 and the last flag false, adding no state.
 */
#include "components/digital/BT_Register_8Bit.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG8Member = {{"8REG", {"8-bit Register", "Register (8 bit)", "Registre 8 bits"}, {"Register (8)", "Register (8)", "Registre (8)"}}, 8, false};
}  // namespace

TBTREG8::TBTREG8() : TRegisterBT(kBTREG8Member) {}

}  // namespace nemrix
