#pragma once
// Pieces shared by the flip-flops and the digital families (counters, registers, shift registers,
// multiplexers): pin labels from a table, the "/Q" and "Q" output pair, values on groups of pins,
// the texts of a family member, its drawing, and the section of a component's retained state.
#include <initializer_list>
#include <string>

#include "core/model/GrundBT.h"

namespace nemrix {

// Labels the pins in index order; pins beyond the list keep theirs.
void NamePins(TIOBauteil::TPinList& pins, std::initializer_list<const char*> labels);
// Labels pins first..first+count-1 with the prefix and the decimal number, from number 0 upwards
// (ascending) or from count - 1 downwards (descending: the most significant bit on top).
void NameNumberedPins(TIOBauteil::TPinList& pins, int first, int count, const char* prefix, bool descending);

// Output 0 "/Q" := not q, output 1 "Q" := q.
inline void DriveQ(TIOBauteil& component, bool q) {
    component.SetOutputBool(1, q);
    component.SetOutputBool(0, !q);
}

// The component's section in the state file: the board name, ".", the type tag and the number.
inline std::string StateSection(const TIOBauteil& component, const std::string& boardName) {
    return boardName + "." + component.Label();
}

// The value of count inputs from first on, input first being bit 0 (each 1 when it reads high).
inline int ReadBits(const TIOBauteil& component, int first, int count) {
    int value = 0;
    for (int n = 0; n < count; ++n) {
        if (component.GetInputBool(first + n)) value |= 1 << n;
    }
    return value;
}

// Drives count outputs from first on with the bits of value, the most significant bit on top:
// output first + k carries bit count - 1 - k.
inline void DriveBits(TIOBauteil& component, int first, int count, int value) {
    for (int k = 0; k < count; ++k) component.SetOutputBool(first + k, ((value >> (count - 1 - k)) & 1) != 0);
}

// Type tag, type names and body texts (German, English, French) of one member of a family.
struct TMemberTexts {
    const char* Tag;
    const char* Names[3];
    const char* BodyTexts[3];
};

// The common part of a family member: its texts, help context and drawing. Members have no dialog,
// no front-panel element and nothing stored beyond the component base record.
class TFamilyMemberBT : public TGrundBT {
    NEMRIX_CLASS(TFamilyMemberBT, TGrundBT)

public:
    // TGrundBT::Paint, the clock wedge at the clock input (none when negative), then the body
    // text of the current language (black, red while selected).
    void Paint(QPainter* canvas) override;
    // The member's type name in the current language.
    std::string GetTypeName() const override;

protected:
    TFamilyMemberBT(const TMemberTexts& texts, int helpContext, int clockInput);
    // Every output low (the start of a run).
    void DriveAllLow();

private:
    const TMemberTexts& texts_;
    int clockInput_;
};

}  // namespace nemrix
