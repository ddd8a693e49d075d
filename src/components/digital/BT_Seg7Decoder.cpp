/*
 * Turns a four-bit input value into seven segment outputs through a table of digit patterns.
 * LastValue remembers the value shown, so that Calculate can skip unchanged steps.
 */
#include "components/digital/BT_Seg7Decoder.h"

namespace nemrix {

namespace {
const TMemberTexts kTexts = {"7SDEC",
                             {"7-Segment-\rDekoder", "7-Segment\rDecoder", "D\xE9" "codeur\r7 segments"},
                             {"Seg7-Dekoder", "Seg7-Decoder", "D\xE9" "codeur 7 seg."}};

// Bits a..g of the digits 0..9.
constexpr int kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
}  // namespace

// The range test also keeps the table index within its ten entries.
int Seg7Pattern(int value) { return value >= 0 && value <= 9 ? kDigits[value] : 0; }

TBTSeg7Decoder::TBTSeg7Decoder() : TFamilyMemberBT(kTexts, 18355, -1) {
    SetInputCount(4);
    SetOutputCount(7);
}

void TBTSeg7Decoder::Calculate() {
    const int v = ReadBits(*this, 0, 4);
    if (v == LastValue) return;
    // For 1 the pattern is 0x06, bits 1 and 2, so outputs 5 ("b") and 4 ("c") go high.
    const int lit = Seg7Pattern(v);
    // Output 0 is "g", output 6 "a".
    for (int k = 0; k < 7; ++k) SetOutputBool(k, ((lit >> (6 - k)) & 1) != 0);
    LastValue = v;
}

void TBTSeg7Decoder::SimStart() {
    for (int k = 0; k < static_cast<int>(Outputs.size()); ++k) SetOutputBool(k, true);
    // No four-bit value equals -1, so the first step replaces the all-lit state.
    LastValue = -1;
}

void TBTSeg7Decoder::NameInputPins() { NameNumberedPins(Inputs, 0, 4, "S", false); }

void TBTSeg7Decoder::NameOutputPins() { NamePins(Outputs, {"g", "f", "e", "d", "c", "b", "a"}); }

}  // namespace nemrix
