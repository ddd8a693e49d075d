/*
 * Finds one text inside another and reports its one-based position.
 */
#include "components/digital/BT_String_Pos.h"

namespace nemrix {

namespace {
const TTextMember kBTStrPosMember = {"$POS", {"$Position", "$Position", "$Position"}, "POS", {"$M", "$S"}, {"Pos"}};
}  // namespace

TBTStrPos::TBTStrPos() : TTextBT(kBTStrPosMember) {}

void TBTStrPos::Calculate() {
    const std::string s = GetInputText(1);
    // find would report an empty search text at index 0, which would come out as position 1.
    const std::size_t at = s.empty() ? std::string::npos : GetInputText(0).find(s);
    SetOutputValue(0, at == std::string::npos ? 0.0L : static_cast<long double>(at + 1));
}

}  // namespace nemrix
