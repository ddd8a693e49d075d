/*
 * Makes a one-byte text from a number.
 */
#include "components/digital/BT_String_CHR.h"

namespace nemrix {

namespace {
const TTextMember kBTStrChrMember = {"$CHR", {"$Character", "$Character", "$Character"}, "CHR", {"ASC"}, {"$CHR"}};
}  // namespace

TBTStrChr::TBTStrChr() : TTextBT(kBTStrChrMember) {}

void TBTStrChr::Calculate() {
    // The mask turns 321 into 65, "A"; code 0 still gives a text of length one.
    SetOutputText(0, std::string(1, static_cast<char>(GetInputWord(0) & 0xFF)));
}

}  // namespace nemrix
