/*
 * Reports the length of a text as a number.
 */
#include "components/digital/BT_String_Length.h"

namespace nemrix {

namespace {
const TTextMember kBTStrLengthMember = {"$LEN", {"$Length", "$Length", "$Length"}, "LEN", {"$"}, {"L"}};
}  // namespace

TBTStrLength::TBTStrLength() : TTextBT(kBTStrLengthMember) {}

void TBTStrLength::Calculate() {
    // size() counts bytes, so a zero byte inside the text counts too.
    SetOutputValue(0, static_cast<long double>(GetInputText(0).size()));
}

}  // namespace nemrix
