/*
 * Sets up the shared register class with width 16 and the last flag false, as an ordinary
 * register.
 */
#include "components/digital/BT_Register_16Bit.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG16Member = {{"16REG", {"16-bit Register", "Register (16 bit)", "Registre 16 bits"}, {"Register (16)", "Register (16)", "Registre (16)"}}, 16, false};
}  // namespace

TBTREG16::TBTREG16() : TRegisterBT(kBTREG16Member) {}

}  // namespace nemrix
