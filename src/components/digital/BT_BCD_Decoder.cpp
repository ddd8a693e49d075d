/*
 * Compares one 4-bit number with the number of each output, so a calculation leaves at most one
 * output high.
 */
#include "components/digital/BT_BCD_Decoder.h"

namespace nemrix {

namespace {
const TMemberTexts kTexts = {"BCD",
                             {"BCD-Dekoder", "BCD Decoder", "D\xE9" "codeur BCD"},
                             {"BCD-Dekoder", "BCD Decoder", "D\xE9" "codeur BCD"}};
}  // namespace

TBTBCDDekoder::TBTBCDDekoder() : TFamilyMemberBT(kTexts, 18350, -1) {
    SetInputCount(4);
    SetOutputCount(10);
}

void TBTBCDDekoder::Calculate() {
    // For v = 3 only output 6 goes high, since 9 - 6 = 3; v = 12 would need i = -3, so no output
    // matches.
    const int v = ReadBits(*this, 0, 4);
    // Output i is "D" 9 - i.
    for (int i = 0; i < 10; ++i) SetOutputBool(i, v == 9 - i);
}

void TBTBCDDekoder::SimStart() {
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) SetOutputBool(i, true);
}

void TBTBCDDekoder::NameInputPins() { NameNumberedPins(Inputs, 0, 4, "B", false); }

void TBTBCDDekoder::NameOutputPins() { NameNumberedPins(Outputs, 0, 10, "D", true); }

}  // namespace nemrix
