/*
 * Rewrites the ASCII letters of the text at input 0 in place, in the direction set by input 1, and
 * sends the result to output 0.
 */
#include "components/digital/BT_String_Upper.h"

namespace nemrix {

namespace {
const TTextMember kBTStrUpperMember = {"$UPP", {"$Upper", "$Upper", "$Upper"}, "UPP", {"$", "U/L"}, {"$"}};
}  // namespace

TBTStrUpper::TBTStrUpper() : TTextBT(kBTStrUpperMember) {}

void TBTStrUpper::Calculate() {
    std::string s = GetInputText(0);
    const bool upper = GetInputBool(1);
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    SetOutputText(0, s);
}

}  // namespace nemrix
