/*
 * Keeps a full name beside the text on show and swaps between them as the focus comes and goes.
 * Text that differs from both the full name and its display form becomes the new full name. The
 * rebuilding flag marks the class's own text changes, so they raise no change event and are not
 * taken for new names.
 */
#include "uikit/ui/KitCustomBrowseEdit.h"

#include <QFileInfo>
#include <QFontMetrics>

#include "uikit/ui/KitSBtn.h"

namespace nemrix {

TKitCustomBrowseEdit::TKitCustomBrowseEdit(QWidget* parent) : TKitCustomEdit(parent) {
    TKitSpecialButton* button = CustomButtons()->AddButton();
    button->SetCtlXP(false);
    button->SetCaption(QStringLiteral("..."));
    button->Button()->setFocusPolicy(Qt::NoFocus);
    SetCustomButtonWidth(18);
}

TKitSpeedButton* TKitCustomBrowseEdit::BrowseButton() const { return CustomButtons()->Item(0)->Button(); }

void TKitCustomBrowseEdit::DoBtnClick(QObject* button, int index) {
    if (index == 0) {
        // Browse runs first, so an OnBrowse handler already finds its result. The base is told of
        // clicks on this button too.
        Browse();
        if (OnBrowse) OnBrowse(this);
    }
    TKitCustomEdit::DoBtnClick(button, index);
}

void TKitCustomBrowseEdit::SetMinimizeName(bool value) { ChangeDisplayRule(minimizeName_, value); }

void TKitCustomBrowseEdit::ChangeDisplayRule(bool& rule, bool value) {
    if (value == rule) return;
    // With the focus the rule is just stored, since FocusLeft rebuilds the display form.
    if (hasFocus()) {
        rule = value;
        return;
    }
    // The full name back under the old rule, then the display form of the new one.
    TakeTextAsFullName();
    rebuilding_ = true;
    SetText(fullName_);
    rebuilding_ = false;
    rule = value;
    RebuildDisplayForm();
}

QString TKitCustomBrowseEdit::FullText() const {
    return hasFocus() || !minimizeName_ ? GetText() : fullName_;
}

void TKitCustomBrowseEdit::SetFullText(const QString& text) {
    SetText(text);
    if (!hasFocus()) RebuildDisplayForm();
}

QString TKitCustomBrowseEdit::DisplayFormOf(const QString& full) const {
    QString shown = full;
    // The name part is taken before shortening, so the width applies to what is really shown.
    // Without a positive width the text stays whole.
    if (filenameOnly_) shown = QFileInfo(full).fileName();
    if (minimizeName_) {
        const int width = TextRect().Width();
        if (width > 0) shown = QFontMetrics(font()).elidedText(shown, Qt::ElideMiddle, width);
    }
    return shown;
}

void TKitCustomBrowseEdit::TakeTextAsFullName() {
    const QString text = GetText();
    // With filenameOnly_ and a full name of "/data/a.txt", the text "a.txt" is its display form
    // and keeps the path, while "b.txt" replaces the full name.
    if (text != fullName_ && text != DisplayFormOf(fullName_)) fullName_ = text;
}

void TKitCustomBrowseEdit::RebuildDisplayForm() {
    TakeTextAsFullName();
    rebuilding_ = true;
    SetText(DisplayFormOf(fullName_));
    rebuilding_ = false;
}

void TKitCustomBrowseEdit::TextReplaced() {
    TKitCustomEdit::TextReplaced();
    if (!rebuilding_ && !hasFocus()) TakeTextAsFullName();
}

void TKitCustomBrowseEdit::DoChange() {
    if (!rebuilding_) TKitCustomEdit::DoChange();
}

void TKitCustomBrowseEdit::FocusEntered(bool byMouse) {
    if (minimizeName_ && GetText() != fullName_) {
        rebuilding_ = true;
        SetText(fullName_);
        rebuilding_ = false;
    }
    TKitCustomEdit::FocusEntered(byMouse);
}

void TKitCustomBrowseEdit::TakeTypedValue() {
    // What was typed while focused is the new full name.
    if (GetText() != DisplayFormOf(fullName_)) fullName_ = GetText();
}

void TKitCustomBrowseEdit::FocusLeft() {
    // Must precede the rebuild, which replaces the typed text with the display form.
    TKitCustomBrowseEdit::TakeTypedValue();
    RebuildDisplayForm();
    SetScrollOffset(0);
    PlaceCaret(1);
    TKitCustomEdit::FocusLeft();
}

}  // namespace nemrix
