#pragma once
// What the text components share: their texts and pins as table data, the body text drawn in the
// middle of the body, and the help context. Text pins are the pins whose label begins with "$";
// texts are Windows-1252 byte strings, positions count from 1.
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

class QPainter;

namespace nemrix {

constexpr int kTextHelpContext = 35010;

// Type tag, type names (German, English, French), body text and pin labels (inputs from the top,
// outputs by pin number) of one text component.
struct TTextMember {
    const char* Tag;
    const char* Names[3];
    const char* BodyText;
    std::vector<const char*> InputLabels;
    std::vector<const char*> OutputLabels;
};

// The body text of a text component: font "ARIAL" of height 38, centred on the body, its top 24
// units above the body's vertical centre; red while selected, otherwise the symbol colour.
void DrawTextBody(QPainter* canvas, const TIOBauteil& component, const std::string& text);

// A text component made from its table row: the pin counts of the label lists, no dialog, help
// context 35010, nothing stored beyond the component base record, no retained state.
class TTextBT : public TGrundBT {
    NEMRIX_CLASS(TTextBT, TGrundBT)

public:
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;

    const TTextMember& Member() const { return member_; }

protected:
    explicit TTextBT(const TTextMember& member);

private:
    const TTextMember& member_;
};

}  // namespace nemrix
