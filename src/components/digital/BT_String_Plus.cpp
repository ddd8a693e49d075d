/*
 * Joins the texts of a variable number of inputs into one.
 */
#include "components/digital/BT_String_Plus.h"

#include "components/digital/GateCommon.h"

namespace nemrix {

namespace {
const TTextMember kBTStrPlusMember = {"$ADD", {"$Add", "$Add", "$Add"}, "ADD", {"$1", "$2"}, {"$"}};
}  // namespace

TBTStrPlus::TBTStrPlus() : TTextBT(kBTStrPlusMember) { HasDialog = true; }

void TBTStrPlus::Calculate() {
    std::string text;
    // The loop follows the present pins, so a changed input count needs no other adjustment; empty
    // inputs add nothing.
    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) text += GetInputText(i);
    SetOutputText(0, text);
}

void TBTStrPlus::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "$" + std::to_string(i + 1);
}

// Hands the whole dialog to the shared input-count editor.
int TBTStrPlus::EditProperties() { return EditInputCount(*this); }

}  // namespace nemrix
