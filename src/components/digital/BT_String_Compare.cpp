/*
 * Compares two texts and raises exactly one of three outputs.
 */
#include "components/digital/BT_String_Compare.h"

namespace nemrix {

namespace {
const TTextMember kBTStrCompareMember = {"$CMP", {"$Compare", "$Compare", "$Compare"}, "CMP", {"$A", "$B"}, {"A>B", "A=B", "A<B"}};
}  // namespace

TBTStrCompare::TBTStrCompare() : TTextBT(kBTStrCompareMember) {}

void TBTStrCompare::Calculate() {
    // std::string::compare orders by unsigned byte values, so "B" is smaller than "a".
    const int order = GetInputText(0).compare(GetInputText(1));
    SetOutputBool(0, order > 0);
    SetOutputBool(1, order == 0);
    SetOutputBool(2, order < 0);
}

}  // namespace nemrix
