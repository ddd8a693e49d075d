/*
 * Removes a stretch of a text by one-based position and length.
 */
#include "components/digital/BT_String_Delete.h"

namespace nemrix {

namespace {
const TTextMember kBTStrDeleteMember = {"$DEL", {"$Delete", "$Delete", "$Delete"}, "DEL", {"$", "P", "N"}, {"$"}};
}  // namespace

TBTStrDelete::TBTStrDelete() : TTextBT(kBTStrDeleteMember) {}

void TBTStrDelete::Calculate() {
    std::string s = GetInputText(0);
    const std::size_t p = static_cast<std::size_t>(GetInputWord(1));
    // "abcdef" with P = 2, N = 3 leaves "aef"; erase itself limits a count that is too large.
    if (p >= 1 && p <= s.size()) s.erase(p - 1, static_cast<std::size_t>(GetInputWord(2)));
    SetOutputText(0, s);
}

}  // namespace nemrix
