/*
 * Holds the settings that place a caption beside or above a glyph. Setters return early on an
 * unchanged value, so NotifyChanged runs only for real changes.
 */
#include "uikit/KitGlyphTextLayout.h"

namespace nemrix {

TKitGlyphTextLayout::TKitGlyphTextLayout(QObject* parent) : TKitObject(parent) {}

void TKitGlyphTextLayout::SetAlignment(TKitAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    NotifyChanged();
}

void TKitGlyphTextLayout::SetAlignText2Glyph(TKitTextArrange value) {
    if (value == arrange_) return;
    arrange_ = value;
    NotifyChanged();
}

void TKitGlyphTextLayout::SetOffset(int index, int value) {
    // Index 0 picks X and all other values pick Y, matching GetOffset.
    int& field = index == 0 ? offsetX_ : offsetY_;
    if (value == field) return;
    field = value;
    NotifyChanged();
}

void TKitGlyphTextLayout::SetSpacing(int value) {
    if (value == spacing_) return;
    spacing_ = value;
    NotifyChanged();
}

void TKitGlyphTextLayout::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitGlyphTextLayout*>(source);
    // The cast also gives null for a null source, so both cases go to the base class.
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    // The bracket groups the five copies into one update.
    BeginUpdate();
    alignment_ = other->alignment_;
    arrange_ = other->arrange_;
    offsetX_ = other->offsetX_;
    offsetY_ = other->offsetY_;
    spacing_ = other->spacing_;
    EndUpdate(true);
}

}  // namespace nemrix
