/*
 * Change handling for a button's arrow settings: a setter ignores an equal value, and otherwise
 * stores the new one and notifies. Assign copies a whole layout between BeginUpdate and EndUpdate.
 */
#include "uikit/KitButtonLayout.h"

namespace nemrix {

TKitButtonLayout::TKitButtonLayout(QObject* parent) : TKitGlyphTextLayout(parent) {
    alignment_ = TKitAlignment::agCenter;
}

void TKitButtonLayout::SetArrow(bool value) {
    if (value == arrow_) return;
    arrow_ = value;
    NotifyChanged();
}

void TKitButtonLayout::SetArrowColor(TColor value) {
    if (value == arrowColor_) return;
    arrowColor_ = value;
    NotifyChanged();
}

void TKitButtonLayout::SetArrowIndent(int value) {
    if (value == arrowIndent_) return;
    arrowIndent_ = value;
    NotifyChanged();
}

void TKitButtonLayout::SetArrowPosition(TKitArrowPosition value) {
    if (value == arrowPosition_) return;
    arrowPosition_ = value;
    NotifyChanged();
}

void TKitButtonLayout::SetArrowSize(int value) {
    // A size out of range keeps the old one without a notification. Sizes 2 to 10 make the arrow 3
    // to 19 wide before the indent, by 2 * size - 1.
    if (value == arrowSize_ || value < 2 || value > 10) return;
    arrowSize_ = value;
    NotifyChanged();
}

void TKitButtonLayout::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitGlyphTextLayout*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    SetAlignment(other->Alignment());
    SetAlignText2Glyph(other->AlignText2Glyph());
    SetOffset(0, other->OffsetX());
    SetOffset(1, other->OffsetY());
    SetSpacing(other->Spacing());
    if (const auto* button = dynamic_cast<const TKitButtonLayout*>(other)) {
        // Copied past the setters, so these fields cause no notifications of their own; a source
        // that is no button layout leaves them unchanged.
        arrow_ = button->arrow_;
        arrowColor_ = button->arrowColor_;
        arrowIndent_ = button->arrowIndent_;
        arrowPosition_ = button->arrowPosition_;
        arrowSize_ = button->arrowSize_;
    }
    EndUpdate(true);
}

}  // namespace nemrix
