/*
 * Turns the first byte of a text into a number.
 */
#include "components/digital/BT_String_ASCII.h"

namespace nemrix {

namespace {
const TTextMember kBTStrASCIIMember = {"$ASC", {"$ASCII", "$ASCII", "$ASCII"}, "ASC", {"$CHR"}, {"ASC"}};
}  // namespace

TBTStrASCII::TBTStrASCII() : TTextBT(kBTStrASCIIMember) {}

void TBTStrASCII::Calculate() {
    const std::string s = GetInputText(0);
    // The cast to unsigned char keeps high codes positive: byte 0xE9 gives 233, not -23.
    SetOutputValue(0, s.empty() ? 0.0L : static_cast<long double>(static_cast<unsigned char>(s[0])));
}

}  // namespace nemrix
