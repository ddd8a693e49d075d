/*
 * Cuts a piece out of a text by one-based position and length.
 */
#include "components/digital/BT_String_Copy.h"

namespace nemrix {

namespace {
const TTextMember kBTStrCopyMember = {"$C", {"$Copy", "$Copy", "$Copy"}, "COPY", {"$", "P", "N"}, {"$"}};
}  // namespace

TBTStrCopy::TBTStrCopy() : TTextBT(kBTStrCopyMember) {}

void TBTStrCopy::Calculate() {
    const std::string s = GetInputText(0);
    std::size_t p = static_cast<std::size_t>(GetInputWord(1));
    std::size_t n = static_cast<std::size_t>(GetInputWord(2));
    // Keeps substr from throwing on a start beyond the end; "abcd" with P = 3, N = 9 gives "cd".
    if (s.size() < p) n = 0;
    if (p < 1) p = 1;
    SetOutputText(0, n == 0 ? std::string() : s.substr(p - 1, n));
}

}  // namespace nemrix
