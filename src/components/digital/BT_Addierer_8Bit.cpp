/*
 * Gives TAdderBT a constant record of width 8, which makes 17 inputs and 9 outputs.
 */
#include "components/digital/BT_Addierer_8Bit.h"

namespace nemrix {

namespace {
const TAdderMember kBTADD8Member = {{"8ADD", {"8-bit-Volladdierer", "Full adder (8 bit)", "Additionneur\rcomplet 8 bits"}, {"Addierer (8)", "Full Adder (8)", "Additionneur (8)"}}, 8};
}  // namespace

TBTADD8::TBTADD8() : TAdderBT(kBTADD8Member) {}

}  // namespace nemrix
