#pragma once
// The full adders and the magnitude comparators: A from inputs "A0".. (bit 0 first), B from "B0"..
// in the same way, every step. An adder drives the bits of A + B + "C0" on "S0".. and the carry
// ("C2", "C4", "C8") on output 0; a comparator drives one of "A<B", "A>B", "A=B", using its cascade
// inputs when A = B. Both start with every output low.
#include "components/digital/DigitalCommon.h"

namespace nemrix {

struct TAdderMember {
    TMemberTexts Texts;
    int Bits;  // 2, 4 or 8
};

class TAdderBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TAdderBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 18375;

    const TAdderMember& Member() const { return member_; }

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    explicit TAdderBT(const TAdderMember& member);

private:
    const TAdderMember& member_;
};

class TComparatorBT : public TFamilyMemberBT {
    NEMRIX_CLASS(TComparatorBT, TFamilyMemberBT)

public:
    static constexpr int kHelpContext = 18380;

    const TAdderMember& Member() const { return member_; }

    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    // The tag follows the language at loading too: "VGL" (German) or "CMP".
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

protected:
    explicit TComparatorBT(const TAdderMember& member);

private:
    const TAdderMember& member_;
};

}  // namespace nemrix
