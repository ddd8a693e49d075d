/*
 * Turns input pins into integers, adds or compares them, and drives the result back onto output
 * pins. Both classes use one input order built from the member's width n: n pins for A, n pins for
 * B, then the extra inputs. Pin counts set in the constructors, indexes in Calculate and the
 * naming methods all depend on that order and must change together. The member record is held by
 * reference, so it has to outlive the component.
 */
#include "components/digital/AdderCommon.h"

#include "core/text/Translator.h"

namespace nemrix {

namespace {
const char* ComparatorTag() { return ByLanguage("VGL", "CMP", "CMP"); }

void NameOperandPins(TIOBauteil::TPinList& inputs, int bits) {
    NameNumberedPins(inputs, 0, bits, "A", false);
    NameNumberedPins(inputs, bits, bits, "B", false);
}
}  // namespace

// ---- adders

TAdderBT::TAdderBT(const TAdderMember& member) : TFamilyMemberBT(member.Texts, kHelpContext, -1), member_(member) {
    SetInputCount(2 * member.Bits + 1);
    SetOutputCount(member.Bits + 1);
}

void TAdderBT::Calculate() {
    const int n = member_.Bits;
    // With n = 2, A = 3, B = 2 and C0 high the sum is 6, binary 110: the carry and S1 go high, S0
    // stays low. The largest sum, 2^(n+1) - 1, just fits the n + 1 outputs.
    const int sum = ReadBits(*this, 0, n) + ReadBits(*this, n, n) + (GetInputBool(2 * n) ? 1 : 0);
    // Output 0 the carry (bit n), then output k the sum bit n - k.
    DriveBits(*this, 0, n + 1, sum);
}

void TAdderBT::SimStart() { DriveAllLow(); }

void TAdderBT::NameInputPins() {
    NameOperandPins(Inputs, member_.Bits);
    if (Inputs.size() > static_cast<std::size_t>(2 * member_.Bits)) Inputs[2 * member_.Bits]->PinLabel = "C0";
}

void TAdderBT::NameOutputPins() {
    const int n = member_.Bits;
    if (!Outputs.empty()) Outputs[0]->PinLabel = "C" + std::to_string(n);
    NameNumberedPins(Outputs, 1, n, "S", true);
}

// ---- comparators

TComparatorBT::TComparatorBT(const TAdderMember& member)
    : TFamilyMemberBT(member.Texts, kHelpContext, -1), member_(member) {
    TypeTag = ComparatorTag();
    SetInputCount(2 * member.Bits + 3);
    SetOutputCount(3);
}

void TComparatorBT::Calculate() {
    const int n = member_.Bits;
    const int a = ReadBits(*this, 0, n);
    const int b = ReadBits(*this, n, n);
    bool eq = false;
    bool gt = false;
    bool lt = false;
    if (a < b) {
        lt = true;
    } else if (a > b) {
        gt = true;
    } else {
        const bool cascadeLt = GetInputBool(2 * n);
        const bool cascadeGt = GetInputBool(2 * n + 1);
        const bool cascadeEq = GetInputBool(2 * n + 2);
        // Exactly one output is high for each combination of cascade inputs: A=B wins over the
        // other two, A>B wins over A<B, and no cascade input high counts as equal.
        eq = cascadeEq || (!cascadeLt && !cascadeGt);
        gt = cascadeGt && !cascadeEq;
        lt = cascadeLt && !cascadeGt && !cascadeEq;
    }
    SetOutputBool(0, eq);
    SetOutputBool(1, gt);
    SetOutputBool(2, lt);
}

void TComparatorBT::SimStart() { DriveAllLow(); }

void TComparatorBT::NameInputPins() {
    const int n = member_.Bits;
    NameOperandPins(Inputs, n);
    static const char* const kCascade[] = {"A<B", "A>B", "A=B"};
    for (int k = 0; k < 3; ++k) {
        const auto index = static_cast<std::size_t>(2 * n + k);
        if (index < Inputs.size()) Inputs[index]->PinLabel = kCascade[k];
    }
}

void TComparatorBT::NameOutputPins() { NamePins(Outputs, {"A=B", "A>B", "A<B"}); }

void TComparatorBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TFamilyMemberBT::ReadFromStream(stream, reader, version);
    TypeTag = ComparatorTag();
}

}  // namespace nemrix
