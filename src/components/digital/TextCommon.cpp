/*
 * Draws logic components that show one text in the middle of the body and takes their tag, names,
 * pin counts and pin labels from a table row, held by reference and so needed as long as the
 * component.
 */
#include "components/digital/TextCommon.h"

#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

void DrawTextBody(QPainter* canvas, const TIOBauteil& component, const std::string& text) {
    if (canvas == nullptr) return;
    constexpr int kHeight = 38;
    // Half the text's own width is taken off the centre: a text 60 wide on a centre of 100 starts
    // at 70.
    DrawSymbolText(canvas, component, text.c_str(), kHeight,
                   BodyCenterX(component) - SymbolTextWidth(text, kHeight) / 2, BodyCenterY(component) - 24);
}

TTextBT::TTextBT(const TTextMember& member) : member_(member) {
    ElementClassName.clear();
    TypeTag = member.Tag;
    HasDialog = false;
    HelpContext = kTextHelpContext;
    SetInputCount(static_cast<int>(member.InputLabels.size()));
    SetOutputCount(static_cast<int>(member.OutputLabels.size()));
}

void TTextBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawTextBody(canvas, *this, member_.BodyText);
}

std::string TTextBT::GetTypeName() const {
    return ByLanguage(member_.Names[0], member_.Names[1], member_.Names[2]);
}

void TTextBT::NameInputPins() {
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (std::size_t i = 0; i < Inputs.size() && i < member_.InputLabels.size(); ++i) {
        Inputs[i]->PinLabel = member_.InputLabels[i];
    }
}

void TTextBT::NameOutputPins() {
    for (std::size_t i = 0; i < Outputs.size() && i < member_.OutputLabels.size(); ++i) {
        Outputs[i]->PinLabel = member_.OutputLabels[i];
    }
}

}  // namespace nemrix
