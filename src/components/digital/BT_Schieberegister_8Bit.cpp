/*
 * Sets up the shared shift register class with width 8 and the last flag false, so without
 * loading.
 */
#include "components/digital/BT_Schieberegister_8Bit.h"

namespace nemrix {

namespace {
const TShiftRegisterMember kBTSREG8Member = {{"SR8-", {"Schieberegister\r(8 bit)", "Shift register\r(8 bit)", "Reg. \xE0 d\xE9" "calage\r(8)"}, {"Shift (8)", "Shift (8)", "Shift (8)"}}, 8, false};
}  // namespace

TBTSREG8::TBTSREG8() : TShiftRegisterBT(kBTSREG8Member) {}

}  // namespace nemrix
