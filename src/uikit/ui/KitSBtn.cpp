/*
 * Puts custom buttons into a kit edit, each collection item driving one speed button created as
 * the edit's child. Caption, hint and enabled state live in the speed button itself, while glyph,
 * layout, font and effects are kept in the item and pushed over together by CopyLooks, which then
 * reports a change. The collection answers changes by having the edit lay out its buttons again.
 */
#include "uikit/ui/KitSBtn.h"

#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {

TKitSpecialButton::TKitSpecialButton(TKitCustomEdit* edit)
    : edit_(edit), button_(new TKitSpeedButton(edit)), layout_(new TKitButtonLayout(button_)),
      fontFX_(new TKitFxCaption(button_)) {
    button_->SetCtlXP(false);
    button_->SetColor(clBtnFace);
    button_->setCursor(Qt::ArrowCursor);
    button_->setEnabled(true);
    // The index is read before the item's handler runs, so the edit gets the same number even if
    // that handler reorders the collection.
    button_->OnClick = [this](QObject*) {
        const int index = Index();
        if (OnClick) OnClick(this, index);
        if (edit_) edit_->DoBtnClick(button_, index);
    };
    button_->show();
}

// The edit may have deleted its child button already; the QPointer is then null and the delete
// does nothing.
TKitSpecialButton::~TKitSpecialButton() { delete button_.data(); }

QString TKitSpecialButton::Caption() const { return button_->Caption(); }
void TKitSpecialButton::SetCaption(const QString& value) { button_->SetCaption(value); }
QString TKitSpecialButton::Hint() const { return button_->toolTip(); }
void TKitSpecialButton::SetHint(const QString& value) { button_->setToolTip(value); }
bool TKitSpecialButton::Enabled() const { return button_->isEnabled(); }
void TKitSpecialButton::SetEnabled(bool value) { button_->setEnabled(value); }
void TKitSpecialButton::SetCursor(Qt::CursorShape value) {
    cursor_ = value;
    button_->setCursor(value);
}
int TKitSpecialButton::GroupIndex() const { return button_->GroupIndex(); }
void TKitSpecialButton::SetGroupIndex(int value) { button_->SetGroupIndex(value); }
bool TKitSpecialButton::AllowAllUp() const { return button_->AllowAllUp(); }
void TKitSpecialButton::SetAllowAllUp(bool value) { button_->SetAllowAllUp(value); }
void TKitSpecialButton::SetParentFont(bool value) {
    parentFont_ = value;
    CopyLooks();
}
bool TKitSpecialButton::CtlXP() const { return button_->CtlXP(); }
void TKitSpecialButton::SetCtlXP(bool value) { button_->SetCtlXP(value); }

void TKitSpecialButton::SetGlyph(const QImage& value) {
    glyph_ = value;
    CopyLooks();
}

void TKitSpecialButton::SetFont(const QFont& value) {
    font_ = value;
    // Must be cleared before CopyLooks, which would otherwise apply the edit's font instead of the
    // new one.
    parentFont_ = false;
    CopyLooks();
}

void TKitSpecialButton::CopyLooks() {
    if (!glyph_.isNull()) button_->SetGlyph(glyph_);
    button_->ButtonLayout()->Assign(layout_);
    button_->FontFX()->Assign(fontFX_);
    // The edit's font is read at this moment only; font_ keeps its value and returns when
    // parentFont_ is turned off.
    if (parentFont_) button_->setFont(edit_ ? edit_->font() : QFont());
    else button_->setFont(font_);
    Changed(false);
}

void TKitSpecialButton::Assign(const TCollectionItem& source) {
    const auto* other = dynamic_cast<const TKitSpecialButton*>(&source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    SetCaption(other->Caption());
    SetHint(other->Hint());
    // Glyph and font are written to the fields, not through their setters: SetFont would clear
    // parentFont_, and each setter would run CopyLooks, which is needed just once at the end.
    glyph_ = other->glyph_;
    SetEnabled(other->Enabled());
    SetCursor(other->cursor_);
    SetGroupIndex(other->GroupIndex());
    layout_->Assign(other->layout_);
    font_ = other->font_;
    fontFX_->Assign(other->fontFX_);
    parentFont_ = other->parentFont_;
    OnClick = other->OnClick;
    CopyLooks();
}

// The factory creates each item as a TKitSpecialButton for this edit, which the static casts in
// Item and AddButton rely on.
TKitSpecialButtons::TKitSpecialButtons(TKitCustomEdit* edit)
    : TKitCollection(edit, [edit] { return std::make_unique<TKitSpecialButton>(edit); }), edit_(edit) {}

void TKitSpecialButtons::Update(TCollectionItem*) {
    if (edit_) edit_->LayoutButtons();
}

}  // namespace nemrix
