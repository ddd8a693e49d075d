/*
 * Sets up the shared shift register class with width 4 and the last flag true, which marks the
 * loadable kind.
 */
#include "components/digital/BT_Schieberegister_4Bit_ladbar.h"

namespace nemrix {

namespace {
const TShiftRegisterMember kBTSREGLMember = {{"SRL-", {"Schieberegister\r(4 bit, ladbar)", "Shift register\rwith load (4 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg. (4)"}, {"Shift (4)", "Shift (4)", "Shift (4)"}}, 4, true};
}  // namespace

TBTSREGL::TBTSREGL() : TShiftRegisterBT(kBTSREGLMember) {}

}  // namespace nemrix
