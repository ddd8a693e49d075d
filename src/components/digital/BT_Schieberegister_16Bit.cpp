/*
 * Sets up the shared shift register class with width 16 and no loading.
 */
#include "components/digital/BT_Schieberegister_16Bit.h"

namespace nemrix {

namespace {
// The French title is split because the letters after E9 would otherwise extend the hex escape.
const TShiftRegisterMember kBTSREG16Member = {{"SR16-", {"Schieberegister\r(16 bit)", "Shift register\r(16 bit)", "Reg. \xE0 d\xE9" "calage\r(16)"}, {"Shift (16)", "Shift (16)", "Shift (16)"}}, 16, false};
}  // namespace

TBTSREG16::TBTSREG16() : TShiftRegisterBT(kBTSREG16Member) {}

}  // namespace nemrix
