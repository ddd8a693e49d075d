#include "components/digital/BT_String_Length.h"

namespace nemrix {

namespace {
const TTextMember kMember = {"$LEN", {"$Length", "$Length", "$Length"}, "LEN", {"$"}, {"L"}};
}  // namespace

TBTStrLength::TBTStrLength() : TTextBT(kMember) {}

void TBTStrLength::Calculate() {
    SetOutputValue(0, static_cast<long double>(GetInputText(0).size()));
}

}  // namespace nemrix
