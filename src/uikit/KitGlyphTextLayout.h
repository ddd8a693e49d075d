#pragma once
// How a glyph and a caption are arranged on a control: the block's alignment in the control,
// the caption's place beside or above the glyph, an offset and the spacing between the two.
#include "uikit/KitDraw.h"
#include "uikit/KitObject.h"

namespace nemrix {

// Where the caption lies relative to the glyph.
enum class TKitTextArrange { taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft };

class TKitGlyphTextLayout : public TKitObject {
    Q_OBJECT
public:
    explicit TKitGlyphTextLayout(QObject* parent = nullptr);

    TKitAlignment Alignment() const { return alignment_; }
    void SetAlignment(TKitAlignment value);
    TKitTextArrange AlignText2Glyph() const { return arrange_; }
    void SetAlignText2Glyph(TKitTextArrange value);
    // 0 OffsetX, 1 OffsetY.
    int GetOffset(int index) const { return index == 0 ? offsetX_ : offsetY_; }
    void SetOffset(int index, int value);
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);

    void Assign(const TKitObject* source) override;

protected:
    TKitAlignment alignment_ = TKitAlignment::agTopLeft;

private:
    TKitTextArrange arrange_ = TKitTextArrange::taRight;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int spacing_ = 2;
};

}  // namespace nemrix
