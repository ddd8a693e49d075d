/*
 * Sets up the shared register class with width 2 and the last flag false; nothing is overridden.
 */
#include "components/digital/BT_Register_2Bit.h"

namespace nemrix {

namespace {
const TRegisterMember kBTREG2Member = {{"2REG", {"2-bit Register", "Register (2 bit)", "Registre (2 bits)"}, {"Regist.(2)", "Regist.(2)", "Regist.(2)"}}, 2, false};
}  // namespace

TBTREG2::TBTREG2() : TRegisterBT(kBTREG2Member) {}

}  // namespace nemrix
