/*
 * Sets up the shared shift register class with width 4 and the last flag false, so without
 * loading.
 */
#include "components/digital/BT_Schieberegister_4Bit.h"

namespace nemrix {

namespace {
const TShiftRegisterMember kBTSREGMember = {{"SR-", {"Schieberegister\r(4 bit)", "Shift register\r(4 bit)", "Reg. \xE0 d\xE9" "calage\r(4)"}, {"Shift (4)", "Shift (4)", "Shift (4)"}}, 4, false};
}  // namespace

TBTSREG::TBTSREG() : TShiftRegisterBT(kBTSREGMember) {}

}  // namespace nemrix
