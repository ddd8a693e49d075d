#pragma once
// The glyph and caption layout of a button, with the optional drop-down arrow beside the caption
// or the glyph.
#include "uikit/KitColors.h"
#include "uikit/KitGlyphTextLayout.h"

namespace nemrix {

enum class TKitArrowPosition { apRightText, apLeftText, apRightGlyph, apLeftGlyph };

class TKitButtonLayout : public TKitGlyphTextLayout {
    Q_OBJECT
public:
    explicit TKitButtonLayout(QObject* parent = nullptr);

    bool Arrow() const { return arrow_; }
    void SetArrow(bool value);
    TColor ArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor value);
    int ArrowIndent() const { return arrowIndent_; }
    void SetArrowIndent(int value);
    TKitArrowPosition ArrowPosition() const { return arrowPosition_; }
    void SetArrowPosition(TKitArrowPosition value);
    // 2 ... 10; other values are ignored.
    int ArrowSize() const { return arrowSize_; }
    void SetArrowSize(int value);
    // The width the arrow takes beside the caption or glyph: 2 * ArrowSize - 1 + ArrowIndent.
    int ArrowSpace() const { return arrow_ ? 2 * arrowSize_ - 1 + arrowIndent_ : 0; }

    void Assign(const TKitObject* source) override;

private:
    bool arrow_ = false;
    TColor arrowColor_ = clBlack;
    int arrowIndent_ = 3;
    TKitArrowPosition arrowPosition_ = TKitArrowPosition::apRightText;
    int arrowSize_ = 3;
};

}  // namespace nemrix
