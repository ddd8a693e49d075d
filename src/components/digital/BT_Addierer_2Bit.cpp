/*
 * Gives TAdderBT a constant record of width 2, which makes 5 inputs and 3 outputs.
 */
#include "components/digital/BT_Addierer_2Bit.h"

namespace nemrix {

namespace {
const TAdderMember kBTADD2Member = {{"2ADD", {"2-bit-Volladdierer", "Full adder (2 bit)", "Additionneur\rcomplet 2 bits"}, {"Addierer (2)", "Full Adder", "Additionneur"}}, 2};
}  // namespace

TBTADD2::TBTADD2() : TAdderBT(kBTADD2Member) {}

}  // namespace nemrix
