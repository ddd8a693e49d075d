/*
 * Sets up the shared shift register class with width 16 and the last flag true, for loading.
 */
#include "components/digital/BT_Schieberegister_16Bit_ladbar.h"

namespace nemrix {

namespace {
// Joining the split French literals would let "ca" run into the hex escape.
const TShiftRegisterMember kBTSREGL16Member = {{"SRL16-", {"Schieberegister\r(16 Bit, ladbar)", "Shift register\rwith load (16 bit)", "Reg. \xE0 d\xE9" "calage\ravec charg. (16)"}, {"Shift (16)", "Shift (16)", "Shift (16)"}}, 16, true};
}  // namespace

TBTSREGL16::TBTSREGL16() : TShiftRegisterBT(kBTSREGL16Member) {}

}  // namespace nemrix
