/*
 * Inserts one text into another at a one-based position.
 */
#include "components/digital/BT_String_Insert.h"

#include <algorithm>

namespace nemrix {

namespace {
const TTextMember kBTStrInsertMember = {"$INS", {"$Insert", "$Insert", "$Insert"}, "INS", {"$", "$Ins", "Pos"}, {"$"}};
}  // namespace

TBTStrInsert::TBTStrInsert() : TTextBT(kBTStrInsertMember) {}

void TBTStrInsert::Calculate() {
    std::string s = GetInputText(0);
    std::size_t p = static_cast<std::size_t>(GetInputWord(2));
    if (p < 1) p = 1;
    // "abcd" with "X" at 3 gives "abXcd"; the limit is needed because insert throws beyond the
    // end.
    s.insert(std::min(p - 1, s.size()), GetInputText(1));
    SetOutputText(0, s);
}

}  // namespace nemrix
