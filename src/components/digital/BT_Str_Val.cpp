/*
 * Converts the text on input 0 to a number with TextToPinValue at every Calculate and writes it to
 * output 0, keeping no state.
 */
#include "components/digital/BT_Str_Val.h"

#include "core/text/PinValueText.h"

namespace nemrix {

namespace {
const TTextMember kBT_Str_ValueMember = {"$VAL", {"$Value", "$Value", "$Value"}, "VAL", {"$"}, {"V"}};
}  // namespace

TBT_Str_Value::TBT_Str_Value() : TTextBT(kBT_Str_ValueMember) {}

void TBT_Str_Value::Calculate() {
    SetOutputValue(0, TextToPinValue(GetInputText(0)));
}

}  // namespace nemrix
