/*
 * Edits a text with caret, selection and undo, fed by keys, input method, clipboard, mouse and
 * context menu. Their changes to the text meet in ReplaceSelection, which filters, records,
 * replaces and notifies, while SetText swaps the whole text and drops the undo records. Caret and
 * selection positions are 1-based and lie before a character, so they run from 1 to TextLength() +
 * 1 and the character after position p is text_[p - 1]. Caret moves go through MoveCaret, where
 * shiftHeld_, mouseSelecting_ and typing_ decide what becomes of the selection.
 */
#include "uikit/ui/KitBaseEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

#include "uikit/ui/KitSpeedButton.h"
#include "uikit/ui/KitTextKeys.h"

namespace nemrix {

namespace {

// Holds the mode only while there is no TKitApplication. KitEditMode and KitSetEditMode pick the
// place by the same test, so they have to change together.
TKitEditMode g_editMode = TKitEditMode::emInsert;

constexpr QChar kCR = QChar(13);
constexpr QChar kLF = QChar(10);

}  // namespace

TKitEditMode KitEditMode() {
    if (TKitApplication* app = KitApplication()) return app->EditMode();
    return g_editMode;
}

void KitSetEditMode(TKitEditMode mode) {
    if (TKitApplication* app = KitApplication()) app->SetEditMode(mode);
    else g_editMode = mode;
}

TKitBaseEdit::TKitBaseEdit(QWidget* parent)
    : TKitCustomBevelPanel(parent), caret_(new TKitCaret(this)), font3D_(new TKit3DCaption(this)) {
    Bevel()->SetMode(TKitBevelMode::bmWindows);
    SetColor(clWindow);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    resize(width(), 21);
    font3D_->OnChange = [this](QObject*) { RepaintText(); };
    UpdateTextRects();
}

TKitBaseEdit::~TKitBaseEdit() {
    StopMouseTimer();
    caret_->DestroyCaret();
}

// ---- text

void TKitBaseEdit::SetText(const QString& text) {
    // Setting the same text again keeps caret, selection, scrolling and undo.
    if (text == text_) return;
    text_ = maxLength_ > 0 ? text.left(maxLength_) : text;
    caretPos_ = prevCaretPos_ = 1;
    selStart_ = 1;
    selLength_ = 0;
    scrollOffset_ = 0;
    // Undo records hold positions in the old text and would hit the wrong characters in the new
    // one.
    ClearUndo();
    TextReplaced();
}

QString TKitBaseEdit::GetText() const { return text_; }

void TKitBaseEdit::SetIntProp(int index, int value) {
    switch (index) {
        case ipMaxLength: maxLength_ = std::max(0, value); break;
        case ipSelStart: selStart_ = std::clamp(value, 1, TextLength() + 1); RepaintText(); break;
        case ipSelLength:
            if (value == selLength_) return;
            // The selection cannot pass the end: with 5 characters and start 4, a value of 9
            // becomes 2.
            selLength_ = std::clamp(value, 0, TextLength() + 1 - selStart_);
            // An empty selection sits at the caret.
            if (selLength_ == 0) selStart_ = caretPos_;
            RepaintText();
            break;
        case ipCaretPos: MoveCaret(value); break;
        default: break;
    }
}

int TKitBaseEdit::GetIntProp(int index) const {
    switch (index) {
        case ipMaxLength: return maxLength_;
        case ipSelStart: return selStart_;
        case ipSelLength: return selLength_;
        case ipCaretPos: return caretPos_;
        default: return 0;
    }
}

void TKitBaseEdit::SetBoolProp(int index, bool value) {
    switch (index) {
        case bpHideSelection: hideSelection_ = value; RepaintText(); break;
        case bpReadOnly:
            if (readOnly_ == value) return;
            readOnly_ = value;
            if (FaceController()) FaceChanged(this);
            // Only the theme draws a read-only edit otherwise.
            if (IsThemed()) update();
            break;
        case bpModified: SetModified(value); break;
        case bpAutoSelect: autoSelect_ = value; break;
        case bpOEMConvert: oemConvert_ = value; break;
        case bpFocusOnMouseAbove: focusOnMouseAbove_ = value; break;
        default: break;
    }
}

bool TKitBaseEdit::GetBoolProp(int index) const {
    switch (index) {
        case bpHideSelection: return hideSelection_;
        case bpReadOnly: return readOnly_;
        case bpModified: return modified_;
        case bpAutoSelect: return autoSelect_;
        case bpOEMConvert: return oemConvert_;
        case bpFocusOnMouseAbove: return focusOnMouseAbove_;
        default: return false;
    }
}

void TKitBaseEdit::SetModified(bool value) {
    // OnModified fires only when the flag flips, so a run of edits reports once until the flag is
    // reset.
    if (modified_ == value) return;
    modified_ = value;
    if (FaceController()) FaceChanged(this);
    if (OnModified) OnModified(this);
}

void TKitBaseEdit::SetOptions(unsigned value) {
    if (options_ == value) return;
    options_ = value;
    // eoNarrowHeight changes the text rectangle, so the rectangles are renewed before the repaint.
    UpdateTextRects();
    update();
}

void TKitBaseEdit::SetAlignment(TAlignment value) {
    if (alignment_ == value) return;
    alignment_ = value;
    AlignmentChanged();
    RepaintText();
}

void TKitBaseEdit::SetHighlightBack(TColor value) {
    if (highlightBack_ == value) return;
    highlightBack_ = value;
    RepaintText();
}

void TKitBaseEdit::SetHighlightText(TColor value) {
    if (highlightText_ == value) return;
    highlightText_ = value;
    RepaintText();
}

// ---- caret and selection

void TKitBaseEdit::MoveCaret(int position) {
    prevCaretPos_ = caretPos_;
    caretPos_ = std::clamp(position, 1, TextLength() + 1);
    const int oldLength = selLength_;
    // While typing, the selection rule is left out; otherwise a capital letter typed with Shift
    // held would select what it has just inserted.
    if (!typing_) ApplySelectionRule(caretPos_, prevCaretPos_);
    if (oldLength != selLength_) RepaintText();
    CursorPosChanged();
}

// Moves the caret as if neither Shift nor the mouse were selecting, so the selection collapses at
// the new place, and then puts both flags back.
void TKitBaseEdit::PlaceCaret(int position) {
    const bool shift = shiftHeld_, mouse = mouseSelecting_;
    shiftHeld_ = mouseSelecting_ = false;
    MoveCaret(position);
    shiftHeld_ = shift;
    mouseSelecting_ = mouse;
}

// Fits the selection to a caret that moved from q to p. The end of the selection where the caret
// was not standing is the anchor and stays; which end that is follows from comparing q with the
// old bounds s and e, e being the position after the last selected character.
void TKitBaseEdit::ApplySelectionRule(int p, int q) {
    const int s = selStart_, e = selStart_ + selLength_;
    auto span = [this](int from, int to) {
        selStart_ = std::min(from, to);
        selLength_ = std::abs(to - from);
    };
    if (!shiftHeld_ && !mouseSelecting_) {
        selLength_ = 0;
        selStart_ = p;
    } else if (selLength_ == 0) {
        // Nothing was selected yet, so the old caret position becomes the anchor.
        span(q, p);
    } else if (p > s && p >= e) {
        // Moving to or past the right end: a caret that stood at the end stretches the selection
        // from s, one that stood at the start flips it over the anchor e.
        if (q > s) span(s, p);
        else span(e, p);
    } else if (p > s && p < e) {
        // The caret moved inside the selection, which shrinks from the side the caret came from.
        if (q >= p) span(s, p);
        else span(p, e);
    } else {
        // With 3 to 6 selected and p = 1, a caret that came from 6 leaves 1 to 3 selected, one
        // that came from 3 leaves 1 to 6.
        if (q != s) span(p, s);
        else span(p, e);
    }
}

void TKitBaseEdit::CursorPosChanged() {
    UpdateCaretPos();
    if (OnCursorPosChanged) OnCursorPosChanged(this);
}

// Does not touch the caret: callers set caretPos_ themselves and then call CursorPosChanged().
void TKitBaseEdit::SetSelection(int start, int length) {
    selStart_ = std::clamp(start, 1, TextLength() + 1);
    selLength_ = std::clamp(length, 0, TextLength() + 1 - selStart_);
    selectionHidden_ = false;
    RepaintText();
}

QString TKitBaseEdit::GetSelText() const { return text_.mid(selStart_ - 1, selLength_); }

void TKitBaseEdit::SelectAll() {
    // Set directly because MoveCaret would apply the selection rule. CursorPosChanged() comes
    // last, so its handler sees the finished selection.
    caretPos_ = TextLength() + 1;
    SetSelection(1, TextLength());
    CursorPosChanged();
}

void TKitBaseEdit::ClearSelection() { ReplaceSelection(QString()); }

// Only blanks end a word. In "ab cd" with the caret at 4, from stays 4 and to runs to 6, which
// selects "cd" and leaves the caret behind it.
void TKitBaseEdit::SelectWord() {
    int from = caretPos_, to = caretPos_;
    while (from > 1 && text_[from - 2] != QLatin1Char(' ')) --from;
    while (to <= TextLength() && text_[to - 1] != QLatin1Char(' ')) ++to;
    caretPos_ = to;
    SetSelection(from, to - from);
    CursorPosChanged();
}

void TKitBaseEdit::ClearAll() {
    SelectAll();
    ClearSelection();
}

// Skips blanks to the left and then the word before them: in "ab cd" position 6 leads to 4, and 4
// leads to 1.
int TKitBaseEdit::WordStartBefore(int position) const {
    int p = std::max(1, position - 1);
    while (p > 1 && text_[p - 2] == QLatin1Char(' ')) --p;
    while (p > 1 && text_[p - 2] != QLatin1Char(' ')) --p;
    return p;
}

// Skips the rest of the word and then the blanks: in "ab cd" position 1 leads to 4. Without a
// further word the result is TextLength() + 1.
int TKitBaseEdit::WordStartAfter(int position) const {
    int p = position;
    while (p <= TextLength() && text_[p - 1] != QLatin1Char(' ')) ++p;
    while (p <= TextLength() && text_[p - 1] == QLatin1Char(' ')) ++p;
    return p;
}

// ---- the one road of every change

void TKitBaseEdit::ReplaceSelection(const QString& insertText) {
    QString text = insertText;
    // Undo and forced replacement skip the filter, the overwrite mode and the length limit. Only
    // the forced one skips CanInsert as well.
    const bool free = undoing_ || bypassRules_;
    if (!bypassRules_ && !CanInsert(text)) return;
    // Kept because the range is widened below before it is known whether the insertion will be
    // accepted.
    const int savedStart = selStart_, savedLength = selLength_, savedCaret = caretPos_;
    auto restore = [&] {
        selStart_ = savedStart;
        selLength_ = savedLength;
        caretPos_ = savedCaret;
    };
    // Line-break pairs stay whole.
    if (selLength_ > 0) {
        // last is 1-based, so text_[last] is already the character after the selection. In "a",
        // CR, LF, "b" with the first two selected, last is 2 and the length grows to 3 to take in
        // the LF.
        const int last = selStart_ + selLength_ - 1;  // the last selected character
        if (text_[last - 1] == kCR && last < TextLength() && text_[last] == kLF) ++selLength_;
        if (text_[selStart_ - 1] == kLF && selStart_ > 1) {
            --selStart_;
            ++selLength_;
        }
    } else {
        // Without a selection the caret alone decides the place, whatever selStart_ held before.
        selStart_ = caretPos_;
        if (selStart_ <= TextLength() && text_[selStart_ - 1] == kLF && selStart_ > 1) --selStart_;
        if (!free && !text.isEmpty() && KitEditMode() == TKitEditMode::emOverwrite && selStart_ <= TextLength()) {
            // Overwriting is done by selecting the next character, so it is replaced and recorded
            // like a selection. Even a longer insertion overwrites just one character, or one CR
            // LF pair.
            selLength_ = 1;
            if (text_[selStart_ - 1] == kCR && selStart_ < TextLength() && text_[selStart_] == kLF) selLength_ = 2;
        }
    }
    const int start = selStart_;
    if (!free) {
        const bool wanted = !text.isEmpty();
        FilterInsert(start, text);
        // A refused insertion changes nothing: no selected text is lost without its replacement.
        if (wanted && text.isEmpty()) {
            restore();
            return;
        }
        // Only an insertion can break the limit: deleting from a longer text stays possible.
        if (maxLength_ > 0 && !text.isEmpty() && TextLength() - selLength_ + int(text.size()) > maxLength_) {
            // An insertion that is too long is refused whole, not cut as in SetText: with a limit
            // of 10, 9 characters, 2 of them selected and 4 to insert, 9 - 2 + 4 is 11.
            restore();
            RepaintText();
            return;
        }
    }

    BeforeReplace();
    // Filled while text_ still holds the characters about to go. The caret saved is the one from
    // before the call.
    TKitUndoRecord record;
    record.inserted = text;
    record.replaced = text_.mid(start - 1, selLength_);
    record.selStart = start;
    record.replacedLength = selLength_;
    record.insertedLength = int(text.size());
    record.caret = savedCaret;
    (undoing_ ? redo_ : undo_).push_back(record);
    undoAvailable_ = true;

    // Called before the removal, so text_ is still the old text here.
    TextDeleted(start, record.replaced);
    text_.remove(start - 1, selLength_);
    selLength_ = 0;
    text_.insert(start - 1, text);
    const int newCaret = start + int(text.size());

    SetModified(true);
    // Has to stand before BeginUpdate(), since TextChangedAt returns at once while IsUpdating()
    // and the change events would be lost.
    TextChangedAt(start);
    BeginUpdate();
    const bool wasTyping = typing_;
    // With typing_ set, MoveCaret leaves the selection alone, even with Shift held; it is then
    // emptied at the new caret by hand.
    typing_ = true;
    MoveCaret(newCaret);
    typing_ = wasTyping;
    selLength_ = 0;
    selStart_ = caretPos_;
    EndUpdate(true);
    if (TextLength() == 0) scrollOffset_ = 0;
    AfterReplace();
}

void TKitBaseEdit::ReplaceRange(int start, int length, const QString& text) {
    const int savedStart = selStart_, savedLength = selLength_, savedCaret = caretPos_;
    SetSelection(start, length);
    ReplaceSelection(text);
    // The former numbers are put back and only clipped to the new length; they do not shift with
    // text inserted or removed before them.
    selStart_ = std::clamp(savedStart, 1, TextLength() + 1);
    selLength_ = std::clamp(savedLength, 0, TextLength() + 1 - selStart_);
    caretPos_ = std::clamp(savedCaret, 1, TextLength() + 1);
    RepaintText();
    CursorPosChanged();
}

void TKitBaseEdit::Undo() {
    if (!undoAvailable_ || undo_.empty()) return;
    // A copy, because the record is popped before it is used.
    const TKitUndoRecord record = undo_.back();
    undo_.pop_back();
    SetSelection(record.selStart, record.insertedLength);
    // While this is set, ReplaceSelection puts its record on redo_ and not back on undo_, where
    // Undo would find its own work again.
    undoing_ = true;
    ReplaceSelection(record.replaced);
    undoing_ = false;
    if (undo_.empty()) undoAvailable_ = false;
    // Caret and selection return to what was recorded, replacing the collapsed selection
    // ReplaceSelection leaves.
    caretPos_ = std::clamp(record.caret, 1, TextLength() + 1);
    SetSelection(record.selStart, record.replacedLength);
    CursorPosChanged();
}

void TKitBaseEdit::ClearUndo() {
    undo_.clear();
    redo_.clear();
    undoAvailable_ = false;
}

void TKitBaseEdit::TextChangedAt(int position) {
    // During an update neither the repaint nor the events happen; while loading, the text is
    // repainted but no event is fired.
    if (IsUpdating()) return;
    RepaintText();
    if (Loading()) return;
    if (OnTextChangedAt) OnTextChangedAt(this, position);
    DoChange();
}

void TKitBaseEdit::DoChange() {
    if (OnChange) OnChange(this);
}

// ---- clipboard

void TKitBaseEdit::CopyToClipboard() {
    if (!CanCopy() || selLength_ == 0) return;
    QApplication::clipboard()->setText(GetSelText());
}

void TKitBaseEdit::CutToClipboard() {
    if (!CanCopy() || selLength_ == 0) return;
    QApplication::clipboard()->setText(GetSelText());
    ClearSelection();
}

void TKitBaseEdit::PasteFromClipboard() {
    const QString text = QApplication::clipboard()->text();
    // The pasted text goes in as one replacement, so it is one undo record and the length limit
    // takes or refuses it as a whole.
    if (!text.isEmpty()) ReplaceSelection(text);
}

// ---- edit-control requests

void TKitBaseEdit::GetSel(int& start, int& end) const {
    start = selStart_ - 1;
    end = selStart_ - 1 + selLength_;
}

// Takes the positions GetSel gives. A start of -1 drops the selection, 0 with -1 selects
// everything, and an end of -1 otherwise means the end of the text.
void TKitBaseEdit::SetSel(int start, int end) {
    if (start == -1) {
        selStart_ = caretPos_;
        selLength_ = 0;
        RepaintText();
        return;
    }
    if (start == 0 && end == -1) {
        SelectAll();
        return;
    }
    if (end == -1) end = TextLength();
    // Reversed bounds are put in order, so 4 and 2 select the same as 2 and 4. The caret goes to
    // the start of the selection, whereas SelectAll leaves it at the end.
    if (end < start) std::swap(start, end);
    caretPos_ = std::clamp(start + 1, 1, TextLength() + 1);
    SetSelection(start + 1, end - start);
    CursorPosChanged();
}

// n is the number of characters in front of the wanted place. Scrolling is taken off, so the x
// value can lie left of the text rectangle.
QPoint TKitBaseEdit::PosFromChar(int n) const {
    const QFontMetrics fm(font());
    return QPoint(fm.horizontalAdvance(text_.left(std::max(0, n))) + textRect_.Left - scrollOffset_, 0);
}

int TKitBaseEdit::CharFromPos(QPoint point) const { return (LineFromY(point.y()) << 16) | (CharFromX(point.x()) & 0xFFFF); }

// ---- rectangles and painting

void TKitBaseEdit::UpdateTextRects() {
    // The order counts: AdjustTextArea works on the fresh inner rectangle, and textRect_ is cut
    // from the result, one pixel in at the sides and, without eoNarrowHeight, also at top and
    // bottom.
    textArea_ = GetInnerRect();
    AdjustTextArea(textArea_);
    const int dy = (options_ & eoNarrowHeight) ? 0 : 1;
    textRect_ = Rect(textArea_.Left + 1, textArea_.Top + dy, textArea_.Right - 1, textArea_.Bottom - dy);
}

int TKitBaseEdit::QpHeight() const { return QFontMetrics(font()).height(); }

int TKitBaseEdit::TextHeight() const {
    using S = TKitThreeDStyle;
    const S style = font3D_->Style();
    const bool depth = style == S::tdRaised || style == S::tdSunken || style == S::tdShadow;
    return QpHeight() + (depth ? font3D_->ShadowDepth() : 0);
}

void TKitBaseEdit::PaintTextBackground(QPainter& p) { KitFillRect(p, textArea_, GetFaceColor()); }

void TKitBaseEdit::Paint(QPainter& p) {
    TKitCustomBevelPanel::Paint(p);
    PaintTextBackground(p);
}

void TKitBaseEdit::SetCaretPosition(int x, int y) {
    // Both underline styles move down to the foot of the text line: with a font height of 16,
    // csUnder lands 13 below y and a csUnderBlock caret of height 4 lands 10 below.
    if (caret_->Style() == TKitCaretStyles::csUnder) y += QpHeight() - 3;
    else if (caret_->Style() == TKitCaretStyles::csUnderBlock) y += QpHeight() - caret_->Height() - 2;
    caret_->SetPos(x, y);
}

// ---- keys

void TKitBaseEdit::WriteShiftBits(Qt::KeyboardModifiers modifiers) {
    // Set before the early return, because the selection rule needs it even without an application
    // object.
    shiftHeld_ = modifiers & Qt::ShiftModifier;
    // The bits add up: Shift with Ctrl gives 6. OnEditModeChange is fired for a change of these
    // bits too.
    const uint32_t bits = (shiftHeld_ ? 2u : 0u) | ((modifiers & Qt::ControlModifier) ? 4u : 0u) |
                          ((modifiers & Qt::AltModifier) ? 8u : 0u);
    TKitApplication* app = KitApplication();
    if (app == nullptr || app->ShiftState == bits) return;
    app->ShiftState = bits;
    if (app->OnEditModeChange) app->OnEditModeChange(app);
}

// Returns true when the key is used up, even if it changed nothing, as Backspace in a read-only
// edit; keyPressEvent then neither types it nor passes it on.
bool TKitBaseEdit::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const int oldLength = selLength_;
    bool handled = true;
    switch (key) {
        case Qt::Key_Backspace:
            if (readOnly_) break;
            if (caretPos_ == 1 && selLength_ == 0) break;
            // When IsProposalSelected() holds, the character before the caret goes together with
            // the selection: caret 4 with 3 selected becomes start 3, length 4.
            if (selLength_ == 0 || IsProposalSelected()) {
                selStart_ = caretPos_ - 1;
                selLength_ += 1;
                if (selStart_ > 1 && text_[selStart_ - 1] == kLF && text_[selStart_ - 2] == kCR) {
                    --selStart_;
                    ++selLength_;
                }
            }
            ClearSelection();
            if (TextLength() == 0) scrollOffset_ = 0;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (tabOnEnter_ && !ctrl) focusNextChild();
            else handled = false;
            break;
        case Qt::Key_Escape:
            selStart_ = caretPos_;
            selLength_ = 0;
            handled = false;  // the dialog still sees it
            break;
        case Qt::Key_Home:
            if (ctrl) MoveCaret(1);
            else {
                int p = caretPos_;
                while (p > 1 && text_[p - 2] != kLF) --p;
                MoveCaret(p);
            }
            break;
        case Qt::Key_End: {
            int p = caretPos_;
            while (p <= TextLength() && text_[p - 1] != kCR) ++p;
            MoveCaret(p);
            break;
        }
        case Qt::Key_Left:
            if (caretPos_ == 1) {
                // At the edge the caret cannot move, so MoveCaret is not called and a press
                // without Shift drops the selection here.
                if (!shift) {
                    selStart_ = 1;
                    selLength_ = 0;
                }
            } else if (ctrl) {
                MoveCaret(WordStartBefore(caretPos_));
            } else {
                int p = caretPos_ - 1;
                // Steps over a CR LF pair in one go, so the caret does not stop inside it: in
                // "ab", CR, LF, "cd" Left leads from 5 to 3, and Right from 3 to 5.
                if (p > 1 && text_[p - 1] == kLF && text_[p - 2] == kCR) --p;
                MoveCaret(p);
            }
            break;
        case Qt::Key_Right:
            if (caretPos_ > TextLength()) {
                if (!shift) {
                    selStart_ = caretPos_;
                    selLength_ = 0;
                }
            } else if (ctrl) {
                MoveCaret(WordStartAfter(caretPos_));
            } else {
                int p = caretPos_ + 1;
                if (p <= TextLength() && text_[p - 2] == kCR && text_[p - 1] == kLF) ++p;
                MoveCaret(p);
            }
            break;
        case Qt::Key_Insert:
            if (shift) PasteFromClipboard();
            else if (ctrl) CopyToClipboard();
            else if (!alt)
                KitSetEditMode(KitEditMode() == TKitEditMode::emInsert ? TKitEditMode::emOverwrite : TKitEditMode::emInsert);
            break;
        case Qt::Key_Delete:
            if (shift) {
                CutToClipboard();
            } else if (!readOnly_ && TextLength() > 0) {
                if (selLength_ == 0) {
                    if (caretPos_ > TextLength()) break;
                    selStart_ = caretPos_;
                    selLength_ = 1;
                }
                ClearSelection();
            }
            break;
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            // Without Ctrl these are ordinary letters; false lets keyPressEvent type them.
            if (!ctrl) return false;
            if (key == Qt::Key_A) SelectAll();
            else if (key == Qt::Key_C) CopyToClipboard();
            else if (key == Qt::Key_V) PasteFromClipboard();
            else CutToClipboard();
            break;
        default: handled = false; break;
    }
    // Catches the branches that set selLength_ directly and have not repainted.
    if (oldLength != selLength_) RepaintText();
    return handled;
}

void TKitBaseEdit::KeyPress(QChar key) {
    // Control characters are dropped for typed input only; pasted text does not pass through here.
    if (key.unicode() < 32) return;
    key = ApplyCharCase(key);
    typing_ = true;
    ReplaceSelection(QString(key));
    typing_ = false;
}

void TKitBaseEdit::keyPressEvent(QKeyEvent* e) {
    if (!isEnabled()) return;
    // Comes first, because the caret moves below read shiftHeld_.
    WriteShiftBits(e->modifiers());
    int key = e->key();
    if (OnKeyDown) OnKeyDown(this, key, e->modifiers());
    // A handler that sets the key to 0 has used it up, so nothing else is done with it.
    if (key == 0) return;
    if (KeyDown(key, e->modifiers())) {
        e->accept();
        return;
    }
    // Esc types nothing: it goes on to the dialog, which closes.
    if (key == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    // Enter that did not move the focus on is the dialog's: the typed value is taken as on
    // leaving the field, then the key goes on to press the default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        TakeTypedValue();
        e->ignore();
        return;
    }
    const QString text = e->text();
    // With Ctrl held nothing is typed and the key goes on to the parent.
    if (!text.isEmpty() && !(e->modifiers() & Qt::ControlModifier)) {
        for (QChar c : text) TypeChar(c);
        e->accept();
        return;
    }
    e->ignore();
}

void TKitBaseEdit::TypeChar(QChar key) {
    // The handler sees each character first and can change it or clear it, which drops it.
    FireKeyPress(key);
    if (!key.isNull()) KeyPress(key);
}

void TKitBaseEdit::FireKeyPress(QChar& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TKitBaseEdit::ForceReplaceSelection(const QString& text) {
    // The former value is kept so that a call made while the rules are already off does not switch
    // them on again.
    const bool saved = bypassRules_;
    bypassRules_ = true;
    ReplaceSelection(text);
    bypassRules_ = saved;
}

void TKitBaseEdit::keyReleaseEvent(QKeyEvent* e) {
    WriteShiftBits(e->modifiers());
    TKitCustomBevelPanel::keyReleaseEvent(e);
}

void TKitBaseEdit::inputMethodEvent(QInputMethodEvent* e) {
    // Committed text takes the same way as typed keys, one character at a time, so handlers,
    // filter and overwrite mode apply to it.
    for (QChar c : e->commitString()) TypeChar(c);
    e->accept();
}

QVariant TKitBaseEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return isEnabled() && !readOnly_;
        case Qt::ImCursorRectangle: return QRect(caret_->Pos(), caret_->ShapeSize());
        case Qt::ImSurroundingText: return text_;
        case Qt::ImCursorPosition: return caretPos_ - 1;
        // The anchor is the end of the selection away from the caret, counted from 0: start 3 and
        // length 2 give 4 with the caret at 3, and 2 with the caret at 5.
        case Qt::ImAnchorPosition: return selLength_ > 0 ? (selStart_ == caretPos_ ? selStart_ + selLength_ : selStart_) - 1 : caretPos_ - 1;
        case Qt::ImMaximumTextLength: return maxLength_ > 0 ? QVariant(maxLength_) : QVariant();
        default: return TKitCustomBevelPanel::inputMethodQuery(query);
    }
}

// ---- mouse

void TKitBaseEdit::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const int code = HitTest(e->position().toPoint());
    if (code != HTCLIENT && code != HTNOWHERE) {
        TKitCustomBevelPanel::mousePressEvent(e);
        return;
    }
    if (!isEnabled()) return;
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    mousePoint_ = e->position().toPoint();
    // Taken from the click itself, since Shift may have been pressed while another control had the
    // focus.
    shiftHeld_ = e->modifiers() & Qt::ShiftModifier;
    const int p = PositionFromPoint(mousePoint_);
    // Only a press strictly inside the selection starts a drag; at either edge it places the
    // caret.
    if (selLength_ > 0 && p > selStart_ && p < selStart_ + selLength_) {
        dragging_ = true;
        setCursor(Qt::DragMoveCursor);
    } else {
        // The caret moves before mouseSelecting_ is set: the other way round a plain click would
        // select from the old caret position to the new one.
        MoveCaret(p);
        mouseSelecting_ = true;
        mouseTimer_ = std::make_unique<TKitTimer>(200, useGlobalTimer_, true, [this](QObject*) { MouseTick(); });
    }
    e->accept();
}

void TKitBaseEdit::MouseTick() {
    if (!mouseSelecting_) return;
    // Repeats the move for the last known point, so selecting goes on while the button is held and
    // no mouse events arrive.
    MoveCaret(PositionFromPoint(mousePoint_));
}

void TKitBaseEdit::StopMouseTimer() {
    if (mouseTimer_) mouseTimer_->SetEnabled(false);
    mouseTimer_.reset();
}

void TKitBaseEdit::mouseMoveEvent(QMouseEvent* e) {
    if (mouseSelecting_ && (e->buttons() & Qt::LeftButton)) {
        mousePoint_ = e->position().toPoint();
        MoveCaret(PositionFromPoint(mousePoint_));
        e->accept();
        return;
    }
    TKitCustomBevelPanel::mouseMoveEvent(e);
}

void TKitBaseEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        if (isEnabled()) ShowContextMenu(e->position().toPoint());
        e->accept();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    StopMouseTimer();
    mouseSelecting_ = false;
    shiftHeld_ = false;
    if (dragging_) {
        dragging_ = false;
        setCursor(Qt::IBeamCursor);
        int drop = PositionFromPoint(e->position().toPoint());
        const int s = selStart_, e2 = selStart_ + selLength_;
        // A drop inside the selection or at its edges moves nothing and only drops the selection.
        if (drop < s || drop > e2) {
            QString moved = GetSelText();
            // A CR at the end stays behind, because ReplaceSelection would take its LF along and
            // remove more than moved holds.
            if (moved.endsWith(kCR)) moved.chop(1);
            SetSelection(s, int(moved.size()));
            ClearSelection();
            // Removing the text shifts places behind it to the left: "ab" dragged from the front
            // of "abcdef" to 5 lands at 3 and gives "cdabef".
            if (drop > s) drop -= int(moved.size());
            if (drop > 1 && drop <= TextLength() && text_[drop - 1] == kLF) --drop;
            SetSelection(drop, 0);
            // With nothing selected ReplaceSelection inserts at the caret, so the caret has to be
            // at the drop place first. The move is a deletion and an insertion, each with its own
            // undo record.
            caretPos_ = drop;
            ReplaceSelection(moved);
            caretPos_ = drop;
            selStart_ = drop;
            CursorPosChanged();
        } else {
            selStart_ = caretPos_;
            selLength_ = 0;
            RepaintText();
        }
        e->accept();
        return;
    }
    TKitCustomBevelPanel::mouseReleaseEvent(e);
}

void TKitBaseEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    StopMouseTimer();
    // Cleared before MoveCaret, which would otherwise stretch the selection to the clicked place.
    mouseSelecting_ = false;
    MoveCaret(PositionFromPoint(e->position().toPoint()));
    SelectWord();
    e->accept();
    if (OnDblClick) OnDblClick(this);
}

QMenu* TKitBaseEdit::BuildContextMenu() {
    auto* menu = new QMenu(this);
    const bool hasSelection = selLength_ > 0;
    const bool clipboardText = QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
    auto add = [menu](const char* text, bool enabled, std::function<void()> action) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setEnabled(enabled);
        // The menu is the context of the connection, so the actions are disconnected when it is
        // deleted.
        QObject::connect(a, &QAction::triggered, menu, std::move(action));
    };
    add(kKitMenuUndo, undoAvailable_, [this] { Undo(); });
    menu->addSeparator();
    add(kKitMenuCut, hasSelection && !readOnly_, [this] { CutToClipboard(); });
    add(kKitMenuCopy, hasSelection, [this] { CopyToClipboard(); });
    add(kKitMenuPaste, clipboardText && !readOnly_, [this] { PasteFromClipboard(); });
    add(kKitMenuDelete, hasSelection, [this] { ClearSelection(); });
    menu->addSeparator();
    add(kKitMenuSelectAll, TextLength() > 0, [this] { SelectAll(); });
    return menu;
}

void TKitBaseEdit::ShowContextMenu(QPoint local) {
    const QPoint screen = mapToGlobal(local);
    // The first taker wins: the handler, then the option that suppresses the menu, then Qt's
    // custom menu signal, and last the built-in menu.
    if (OnContextPopup && OnContextPopup(this, screen)) return;
    if (options_ & eoSuppressDefaultMenu) return;
    if (contextMenuPolicy() == Qt::CustomContextMenu) {
        Q_EMIT customContextMenuRequested(local);
        return;
    }
    // The menu is deleted as soon as KitPopupMenu returns, so nothing may keep a pointer to it.
    std::unique_ptr<QMenu> menu(BuildContextMenu());
    KitPopupMenu(menu.get(), screen);
}

// ---- focus, size, state

void TKitBaseEdit::FocusEntered(bool byMouse) {
    UpdateTextRects();
    if (caret_->Style() == TKitCaretStyles::csDefault) caret_->SetIndexProp(4, QpHeight());
    caret_->Show(Designing());
    selectionHidden_ = false;
    // Not for a mouse click, which places the caret where it hits.
    if (autoSelect_ && !byMouse) SelectAll();
    UpdateCaretPos();
    RepaintText();
}

void TKitBaseEdit::FocusLeft() {
    // The selection is only hidden; its bounds stay, and FocusEntered shows it again.
    if (hideSelection_ && selLength_ > 0) selectionHidden_ = true;
    caret_->DestroyCaret();
    RepaintText();
}

void TKitBaseEdit::ControlEntered(Qt::FocusReason reason) {
    TKitCustomBevelPanel::ControlEntered(reason);
    FocusEntered(reason == Qt::MouseFocusReason);
}

void TKitBaseEdit::ControlLeft() {
    TKitCustomBevelPanel::ControlLeft();
    // Ends a selection still in progress, so that the timer does not go on moving the caret of an
    // edit without the focus.
    StopMouseTimer();
    mouseSelecting_ = false;
    FocusLeft();
}

void TKitBaseEdit::resizeEvent(QResizeEvent* e) {
    TKitCustomBevelPanel::resizeEvent(e);
    UpdateTextRects();
}

void TKitBaseEdit::changeEvent(QEvent* e) {
    TKitCustomBevelPanel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        caret_->SetIndexProp(4, QpHeight());
        UpdateTextRects();
        RepaintText();
    }
    if (e->type() == QEvent::EnabledChange) caret_->SetEnabled(isEnabled());
}

void TKitBaseEdit::MouseEntered() {
    TKitCustomBevelPanel::MouseEntered();
    if (focusOnMouseAbove_ && isEnabled() && !Designing()) setFocus(Qt::OtherFocusReason);
    else if (Flat()) update();
}

bool TKitBaseEdit::event(QEvent* e) {
    // The keys the edit types, deletes, moves, selects and copies with are its own: no shortcut of
    // the window takes them first.
    if (e->type() == QEvent::ShortcutOverride && KitFocusKeepsKey(this, *static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    // The base class goes first, so the rectangles are worked out after it has dealt with the new
    // size or bevel.
    const bool result = TKitCustomBevelPanel::event(e);
    if (e->type() == QEvent::Resize || e->type() == CM_BEVELCHANGED) UpdateTextRects();
    return result;
}

}  // namespace nemrix
