/*
 * Sets up the shared shift register class with width 8 and the last flag true, the loadable
 * counterpart of TBTSREG8.
 */
#include "components/digital/BT_Schieberegister_8Bit_ladbar.h"

namespace nemrix {

namespace {
const TShiftRegisterMember kBTSREGL8Member = {{"SRL8-", {"Schieberegister\r(8 bit, ladbar)", "Shift register\rwith load (8 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg.(8)"}, {"Shift (8)", "Shift (8)", "Shift (8)"}}, 8, true};
}  // namespace

TBTSREGL8::TBTSREGL8() : TShiftRegisterBT(kBTSREGL8Member) {}

}  // namespace nemrix
