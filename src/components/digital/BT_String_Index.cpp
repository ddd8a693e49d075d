/*
 * Picks a single character out of a text by one-based position.
 */
#include "components/digital/BT_String_Index.h"

namespace nemrix {

namespace {
const TTextMember kBTStrIndexMember = {"$Idx", {"$Index", "$Index", "$Index"}, "INDX", {"$", "[i]"}, {"$Chr"}};
}  // namespace

TBTStrIndex::TBTStrIndex() : TTextBT(kBTStrIndexMember) {}

void TBTStrIndex::Calculate() {
    const std::string s = GetInputText(0);
    const std::size_t i = static_cast<std::size_t>(GetInputWord(1));
    // Position 3 of "abc" gives "c"; the test for 0 keeps i - 1 from wrapping around.
    SetOutputText(0, i >= 1 && i <= s.size() ? s.substr(i - 1, 1) : std::string());
}

}  // namespace nemrix
