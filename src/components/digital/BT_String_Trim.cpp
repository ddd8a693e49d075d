/*
 * Strips blanks from either end of a text, each end enabled by its own input.
 */
#include "components/digital/BT_String_Trim.h"

namespace nemrix {

namespace {
const TTextMember kBTStrTrimMember = {"$TRM", {"$Trim", "$Trim", "$Trim"}, "TRIM", {"$", "L", "R"}, {"$"}};
}  // namespace

TBTStrTrim::TBTStrTrim() : TTextBT(kBTStrTrimMember) {}

void TBTStrTrim::Calculate() {
    const std::string s = GetInputText(0);
    // Covers tabs and line breaks too; without the unsigned cast, bytes above 127 could be
    // negative and count as blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = s.size();
    if (GetInputBool(1)) {
        while (first < last && blank(s[first])) ++first;
    }
    if (GetInputBool(2)) {
        while (last > first && blank(s[last - 1])) --last;
    }
    SetOutputText(0, s.substr(first, last - first));
}

}  // namespace nemrix
