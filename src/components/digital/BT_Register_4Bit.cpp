/*
 * Sets up the shared register class with width 4 and the last flag false; the constructor does
 * nothing more.
 */
#include "components/digital/BT_Register_4Bit.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG4Member = {{"4REG", {"4-bit Register", "Register (4 bit)", "Registre (4 bits)"}, {"Register (4)", "Register (4)", "Register (4)"}}, 4, false};
}  // namespace

TBTREG4::TBTREG4() : TRegisterBT(kBTREG4Member) {}

}  // namespace nemrix
