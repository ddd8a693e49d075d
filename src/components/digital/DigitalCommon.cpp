#include "components/digital/DigitalCommon.h"

#include "core/Translator.h"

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
        pins[index]->PinLabel = prefix + std::to_string(descending ? count - 1 - k : k);
    }
}

std::string MemberTypeName(const TMemberTexts& texts) {
    return ByLanguage(texts.Names[0], texts.Names[1], texts.Names[2]);
}

void DrawMemberSymbol(TGrundBT& component, QPainter* canvas, const TMemberTexts& texts, int clockInput) {
    if (canvas == nullptr) return;
    if (clockInput >= 0) component.DrawClockMark(canvas, clockInput);
    component.DrawBodyText(canvas, ByLanguage(texts.BodyTexts[0], texts.BodyTexts[1], texts.BodyTexts[2]), 0);
}

}  // namespace nemrix
