#pragma once
// THexDisplay: one hexadecimal digit ("0" … "F") in bold Arial filling the element inside its
// frame; a value outside 0 … 15 keeps the character drawn last.
//
// Record tail: raw 4-byte digit colour, raw 4-byte background colour.
#include <QFont>
#include <cstdint>

#include "frontpanel/elements/HexFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// A font of the family drawn for the name whose line height (ascent + descent) is at most
// cellHeight pixels, as close to it as the sizes allow.
QFont CellHeightFont(const QString& name, int cellHeight, bool bold);
// The element with its child controls (buttons, knobs) painted into the image at (0,0); the
// image takes the element's size.
void PaintWithChildren(TFP_Element& element, QImage& bitmap);

class THexDisplay : public TFP_Element, public THexFace {
    NEMRIX_CLASS(THexDisplay, TFP_Element)

public:
    THexDisplay();

    int GetStand() const override { return stand_.Value(); }
    TStepValue<int>* StepStand() final { return &stand_; }
    void SetStand(int value) override;
    char LastDrawnChar() const override { return lastChar_; }
    uint32_t ZeichenFarbe() const { return zeichenFarbe_; }
    void SetZeichenFarbe(uint32_t colour);

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    // One picture per character.
    bool PictureState(TPictureKey& key) const override;

private:
    // The digit font for the height inside the frame.
    const QFont& DigitFont() const;

    TStepValue<int> stand_{this, 0};
    uint32_t zeichenFarbe_ = 0x00FF00;
    mutable char lastChar_ = '0';
    mutable QFont font_;
    mutable int fontHeight_ = -1;
};

}  // namespace nemrix
