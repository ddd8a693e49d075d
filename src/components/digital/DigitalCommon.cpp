/*
 * Labels pins from a list or by running number, and gives the members of a digital family their
 * texts, drawing and all-low start. A member holds a reference to its text table, not a copy, so
 * the table must outlive the component. The name and body text are picked by language at each
 * call.
 */
#include "components/digital/DigitalCommon.h"

#include "core/text/Translator.h"

namespace nemrix {

void NamePins(TIOBauteil::TPinList& pins, std::initializer_list<const char*> labels) {
    std::size_t i = 0;
    for (const char* label : labels) {
        if (i >= pins.size()) return;
        pins[i++]->PinLabel = label;
    }
}

void NameNumberedPins(TIOBauteil::TPinList& pins, int first, int count, const char* prefix, bool descending) {
    for (int k = 0; k < count; ++k) {
        const auto index = static_cast<std::size_t>(first + k);
        if (index >= pins.size()) return;
        // With count 8, descending order gives k = 0 the number 7 and k = 7 the number 0;
        // ascending order gives k itself.
        pins[index]->PinLabel = prefix + std::to_string(descending ? count - 1 - k : k);
    }
}

TFamilyMemberBT::TFamilyMemberBT(const TMemberTexts& texts, int helpContext, int clockInput)
    : texts_(texts), clockInput_(clockInput) {
    ElementClassName.clear();
    TypeTag = texts.Tag;
    HasDialog = false;
    HelpContext = helpContext;
}

void TFamilyMemberBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    if (clockInput_ >= 0) DrawClockMark(canvas, clockInput_);
    DrawBodyText(canvas, ByLanguage(texts_.BodyTexts[0], texts_.BodyTexts[1], texts_.BodyTexts[2]), 0);
}

std::string TFamilyMemberBT::GetTypeName() const {
    return ByLanguage(texts_.Names[0], texts_.Names[1], texts_.Names[2]);
}

void TFamilyMemberBT::DriveAllLow() {
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) SetOutputBool(i, false);
}

}  // namespace nemrix
