/*
 * Compares two analog inputs and shows the result on three logic outputs. The enum gives both the
 * output positions and their count, so the label table has to keep the same order.
 */
#include "components/analog/BT_AnalogVergleicher.h"

#include <iterator>

#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Output pins are laid out with the last one at the top, so the outputs read "A>B", "A=B", "A<B"
// from the top.
enum { kLess, kEqual, kGreater, kComparatorOutputs };
}  // namespace

TBTAnalogVgl::TBTAnalogVgl() {
    SetInputCount(2);
    SetOutputCount(kComparatorOutputs);
    ElementClassName.clear();
    TypeTag = ByLanguage("AVG", "ACP", "CPA");
    HelpContext = kHelpContext;
}

void TBTAnalogVgl::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    // Looked up at each paint, whereas the type tag keeps the language of its creation.
    DrawBodyText(canvas, ByLanguage("Vergl.", "Comp.", "Comp."), 0);
}

void TBTAnalogVgl::Calculate() {
    const long double a = GetInputValue(0);
    const long double b = GetInputValue(1);
    // For A = 3 and B = 5 only output 0 goes high; a NaN on either input makes all three
    // comparisons false.
    SetOutputBool(kLess, a < b);
    SetOutputBool(kEqual, a == b);
    SetOutputBool(kGreater, a > b);
}

void TBTAnalogVgl::SimStart() {
    // No output is high before the first step, not even "A=B" for equal inputs.
    for (int i = 0; i < kComparatorOutputs; ++i) SetOutputValue(i, 0.0L);
}

void TBTAnalogVgl::NameInputPins() {
    static const char* const kLabels[] = {"A", "B"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTAnalogVgl::NameOutputPins() {
    static const char* const kLabels[kComparatorOutputs] = {"A<B", "A=B", "A>B"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTAnalogVgl::GetTypeName() const {
    return ByLanguage("Analog-\rVergleicher", "Analogue\rcomparator", "Comparateur\ranalogique");
}

}  // namespace nemrix
