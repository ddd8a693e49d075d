/*
 * Adds display text, password masking, buttons, auto sizing and auto completion to the base edit.
 * Text changes rebuild displayText_, and caret placement, hit testing and painting all measure
 * that string, so it must be current before any of them runs. Positions are 1-based, and the pixel
 * place of a position is TextOrigin plus the width of the text before it, less the scroll offset.
 * Buttons take their room from the right of the text area, and UpdateTextRects then places them in
 * the space left free.
 */
#include "uikit/ui/KitCustomEdit.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

#include "uikit/KitDraw.h"
#include "uikit/ui/KitEditAutoComplete.h"

namespace nemrix {

TKitCustomEdit::TKitCustomEdit(QWidget* parent)
    : TKitBaseEdit(parent), buttons_(std::make_unique<TKitSpecialButtons>(this)) {
    // Virtual calls made while a base constructor runs do not reach this class, so the rectangles
    // are worked out here, once buttons_ exists.
    UpdateTextRects();
}

TKitCustomEdit::~TKitCustomEdit() {
    // The buttons go before the edit's children are torn down.
    buttons_.reset();
}

void TKitCustomEdit::SetAutoSize(bool value) {
    if (autoSize_ == value) return;
    autoSize_ = value;
    AdjustSize();
}

void TKitCustomEdit::SetCustomButtonWidth(int value) {
    if (buttonWidth_ == value) return;
    buttonWidth_ = value;
    LayoutButtons();
}

void TKitCustomEdit::SetCustomButtonsStyle(TKitUserButtonStyle value) {
    if (buttonStyle_ == value) return;
    buttonStyle_ = value;
    // Only the layout step hands the style to the buttons, so during loading or an update the
    // value is just stored until the next layout.
    if (!Loading() && !IsUpdating()) LayoutButtons();
}

void TKitCustomEdit::SetCustomButtonParentCtlXP(bool value) {
    if (buttonParentCtlXP_ == value) return;
    buttonParentCtlXP_ = value;
    if (!value || !buttons_) return;
    for (int i = 0; i < buttons_->Count(); ++i) buttons_->Item(i)->SetCtlXP(CtlXP());
}

void TKitCustomEdit::ReadLegacyButtonStyle(const std::string& name) {
    TKitUserButtonStyle style = buttonStyle_;
    bool themed = false;
    // A name that is not recognised leaves the present style as it is.
    if (KitReadButtonStyle(name, style, themed)) SetCustomButtonsStyle(style);
}

void TKitCustomEdit::SetPasswordChar(QChar value) {
    if (passwordChar_ == value) return;
    passwordChar_ = value;
    TextChangedAt(1);
}

void TKitCustomEdit::SetFontColor(TColor value) {
    if (fontColor_ == value) return;
    fontColor_ = value;
    RepaintText();
}

QString TKitCustomEdit::GetDisplayText() const {
    if (passwordChar_.isNull()) return TextRef();
    // The mask has as many characters as the text, so caret and selection positions hold for both:
    // "abc" shows as three mask characters.
    return QString(TextLength(), passwordChar_);
}

int TKitCustomEdit::PrefixWidth(int n) const {
    return QFontMetrics(font()).horizontalAdvance(displayText_.left(std::clamp(n, 0, int(displayText_.size()))));
}

int TKitCustomEdit::TextOrigin() const {
    const TRect& r = TextRect();
    switch (Alignment()) {
        case TAlignment::taLeftJustify: break;
        case TAlignment::taRightJustify: return r.Right - PrefixWidth(int(displayText_.size()));
        // Text of width 40 in a rectangle starting at 4 and 100 wide begins at 4 + 30 = 34.
        // Scrolling is not included, so callers subtract ScrollOffset themselves.
        case TAlignment::taCenter: return r.Left + (r.Width() - PrefixWidth(int(displayText_.size()))) / 2;
    }
    return r.Left;
}

int TKitCustomEdit::ThreeDOffset() const {
    using S = TKitThreeDStyle;
    switch (Font3D()->Style()) {
        case S::tdSunken:
        case S::tdSunkenShadow: return Font3D()->ShadowDepth();
        case S::tdRaised:
        case S::tdRaisedShadow: return Font3D()->LightDepth();
        default: return 0;
    }
}

int TKitCustomEdit::PositionFromX(int x) const {
    const int x0 = TextOrigin() - ScrollOffset();
    const int length = int(displayText_.size());
    const QFontMetrics fm(font());
    for (int n = 1; n <= length; ++n) {
        const int half = fm.horizontalAdvance(displayText_.at(n - 1)) / 2;
        // The middle of each character is the dividing line. With characters 8 wide and x0 = 10, x
        // = 15 lies past the first middle at 14 but before the second at 22, so the result is 2,
        // the place between them.
        if (PrefixWidth(n) + x0 - half >= x) return n;
    }
    return length + 1;
}

void TKitCustomEdit::UpdateCaretPos() {
    if (!hasFocus() || !Caret()->Visible()) return;
    const TRect& r = TextRect();
    const int x = TextOrigin() + ThreeDOffset() - 1;
    int c = x + PrefixWidth(CaretPos() - 1) - ScrollOffset();
    if (c > r.Right) {
        // Scrolls a little further than needed so the caret does not stick to the edge. With a
        // rectangle from 4 to 100 and the caret at 110, the offset grows by 16 and the caret lands
        // at 94.
        SetScrollOffset(ScrollOffset() + c - r.Right + r.Left + 2);
        RepaintText();
    } else if (c < r.Left && ScrollOffset() > 0) {
        SetScrollOffset(std::max(0, ScrollOffset() - (std::abs(c) + r.Left + 2)));
        RepaintText();
    }
    c = x + PrefixWidth(CaretPos() - 1) - ScrollOffset();
    SetCaretPosition(c + 1, r.Top);
}

void TKitCustomEdit::RepaintText() { update(); }

void TKitCustomEdit::TextReplaced() {
    textLength_ = TextLength();
    SetSelection(CaretPos(), 0);
    TextChangedAt(1);
    // The caret comes last because its place is measured from displayText_, which TextChangedAt
    // has just rebuilt.
    if (hasFocus()) UpdateCaretPos();
}

void TKitCustomEdit::TextChangedAt(int position) {
    displayText_ = GetDisplayText();
    TKitBaseEdit::TextChangedAt(position);
}

void TKitCustomEdit::AdjustTextArea(TRect& area) {
    const int n = buttons_ ? buttons_->Count() : 0;
    // The extra 1 is the gap before the first button. Two buttons of width 16 take 33 pixels, and
    // UpdateTextRects starts them at Right + 1, so they end at the old right edge.
    if (n > 0) area.Right -= n * buttonWidth_ + 1;
}

void TKitCustomEdit::UpdateTextRects() {
    TKitBaseEdit::UpdateTextRects();
    if (!buttons_ || layingOut_) return;
    // Styling or moving a button can lead back into this method, and the flag stops such a nested
    // call from laying out the buttons again.
    layingOut_ = true;
    const TRect& area = TextArea();
    const int top = (Bevel()->Mode() == TKitBevelMode::bmWindows && !IsThemed()) ? 0 : area.Top;
    for (int i = 0; i < buttons_->Count(); ++i) {
        TKitSpeedButton* b = buttons_->Item(i)->Button();
        b->SetButtonStyle(buttonStyle_);
        b->setGeometry(area.Right + 1 + i * buttonWidth_, top, buttonWidth_, area.Height());
    }
    layingOut_ = false;
}

void TKitCustomEdit::LayoutButtons() {
    UpdateTextRects();
    update();
}

int TKitCustomEdit::AutoSizeHeight() const {
    const int extra = Bevel()->Mode() == TKitBevelMode::bmWindows ? 5 : 2 * Bevel()->Extent();
    // The text gets a quarter of its height as breathing space: a height of 16 gives 20, plus 5
    // with the bmWindows bevel or twice the extent with another one.
    return TextHeight() * 5 / 4 + extra;
}

QSize TKitCustomEdit::sizeHint() const {
    // Room for about five digits besides the frame and the buttons.
    const int chrome = width() - TextArea().Width();
    return QSize(std::max(64, chrome + 40), AutoSizeHeight());
}

void TKitCustomEdit::AdjustSize() {
    if (!autoSize_) return;
    const int n = buttons_ ? buttons_->Count() : 0;
    // The width only ever grows here, to leave at least 30 pixels beside the buttons.
    // LayoutButtons is called explicitly because a resize to the same size sends no resize event.
    const int w = std::max(width(), n * buttonWidth_ + 30);
    resize(w, AutoSizeHeight());
    LayoutButtons();
}

void TKitCustomEdit::DoBtnClick(QObject* button, int index) {
    if (OnBtnClick) OnBtnClick(this, button, index);
}

bool TKitCustomEdit::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Up) key = Qt::Key_Left;
    else if (key == Qt::Key_Down) key = Qt::Key_Right;
    // The flag is up only while the base class handles the key, so AfterReplace can tell the
    // completer that text was deleted and the completion should not treat it as typing.
    deleting_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    const bool handled = TKitBaseEdit::KeyDown(key, modifiers);
    deleting_ = false;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && autoComplete_ != nullptr &&
        (autoComplete_->AddUnknownOn & aaControlReturn))
        autoComplete_->AddNewText(this, GetText());
    return handled;
}

TKitEditAutoComplete* TKitCustomEdit::AutoComplete() const { return autoComplete_; }

void TKitCustomEdit::SetAutoComplete(TKitEditAutoComplete* value) { autoComplete_ = value; }

bool TKitCustomEdit::IsProposalSelected() const {
    return autoComplete_ != nullptr && autoComplete_->Enabled && (autoComplete_->Mode & amText);
}

void TKitCustomEdit::AfterReplace() {
    TKitBaseEdit::AfterReplace();
    // Completing() keeps a replacement made by the completer itself from starting another
    // completion.
    if (autoComplete_ != nullptr && !autoComplete_->Completing()) autoComplete_->Complete(this, GetText(), !deleting_);
}

void TKitCustomEdit::FocusLeft() {
    TKitBaseEdit::FocusLeft();
    if (autoComplete_ != nullptr && (autoComplete_->AddUnknownOn & aaControlExit))
        autoComplete_->AddNewText(this, GetText());
}

QChar TKitCustomEdit::ApplyCharCase(QChar key) const {
    switch (charCase_) {
        // QChar maps one character to one character, so changing the case never alters the text
        // length.
        case TEditCharCase::ecUpperCase: return key.toUpper();
        case TEditCharCase::ecLowerCase: return key.toLower();
        case TEditCharCase::ecNormal: break;
    }
    return key;
}

void TKitCustomEdit::changeEvent(QEvent* e) {
    TKitBaseEdit::changeEvent(e);
    // A new font changes the text height, on which the automatic height depends.
    if (e->type() == QEvent::FontChange) AdjustSize();
}

void TKitCustomEdit::Paint(QPainter& p) {
    TKitBaseEdit::Paint(p);
    PaintText(p);
}

void TKitCustomEdit::PaintText(QPainter& p) {
    const TRect& r = TextRect();
    p.save();
    p.setClipRect(r.ToQRect(), Qt::IntersectClip);
    PaintBeforeText(p);
    p.setFont(font());
    const int x0 = TextOrigin() - ScrollOffset();
    const int height = TextHeight();
    const TRect textBox = Rect(x0, r.Top, x0 + PrefixWidth(int(displayText_.size())) + 8, r.Top + height);
    const bool showSelection = SelLength() > 0 && !(SelectionHidden() && !hasFocus());
    TRect selection;
    if (showSelection) {
        const int x1 = x0 + PrefixWidth(SelStart() - 1);
        // Selecting 2 characters from position 3, each 8 wide with x0 = 4, gives a band from 20 to
        // 36. The right end is held inside the text rectangle.
        const int x2 = std::min(x0 + PrefixWidth(SelStart() - 1 + SelLength()), r.Right);
        selection = Rect(x1, r.Top, x2, std::min(r.Top + height + ThreeDOffset(), r.Bottom));
        KitFillRect(p, selection, HighlightBack());
    }
    const unsigned flags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    const unsigned state = isEnabled() ? kcEnabled : 0u;
    KitDrawCaption(p, displayText_, Font3D(), nullptr, state, flags, textBox, isEnabled() ? fontColor_ : clGrayText);
    if (showSelection && !selection.IsEmpty()) {
        // The whole text is drawn again in the highlight colour but clipped to the band, so a
        // glyph crossing its edge changes colour exactly there and keeps its place.
        p.setClipRect(selection.ToQRect(), Qt::IntersectClip);
        KitDrawCaption(p, displayText_, Font3D(), nullptr, state, flags, textBox, HighlightText());
    }
    p.restore();
    // Painted after restore() so that the text clip does not cut the caret.
    if (hasFocus()) Caret()->Paint(p);
}

}  // namespace nemrix
