/*
 * Sets up TAdderBT as the 4-bit full adder through a constant record of tag, names and width.
 */
#include "components/digital/Bt_Addierer_4Bit.h"

namespace nemrix {

namespace {
const TAdderMember kBTADD4Member = {{"4ADD", {"4-bit-Volladdierer", "Full adder (4 bit)", "Additionneur\rcomplet 4 bits"}, {"Addierer (4)", "Full adder (4)", "Additionneur (4)"}}, 4};
}  // namespace

TBTADD4::TBTADD4() : TAdderBT(kBTADD4Member) {}

}  // namespace nemrix
