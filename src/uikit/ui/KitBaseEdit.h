#pragma once
// TKitBaseEdit: the kit's own text editor, base of every kit edit. It keeps the text, the caret,
// the selection and the undo history itself; every change of the text goes through
// ReplaceSelection (typing, deleting, pasting, dropping, undo), which keeps CR LF pairs whole and
// lets descendants refuse or filter what is inserted. Positions are 1-based: the caret stands
// before the character of its number, and 1 .. length + 1 are valid.
//
// The insert/overwrite mode and the held Shift, Ctrl and Alt keys are shared by all kit edits
// through the kit application's edit mode. The edit answers the standard edit-control requests
// (selection get and set, modified flag, limit, undo) as methods with the same results.
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitClass.h"
#include "uikit/KitFaceController.h"
#include "uikit/ui/KitCaret.h"
#include "uikit/ui/KitCustomBevelPanel.h"

namespace nemrix {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TKitEditOption : unsigned { eoNarrowHeight = 1, eoSuppressDefaultMenu = 2 };

using TKitTextChangeEvent = std::function<void(QObject* sender, int at)>;
// key may be changed; 0 swallows it.
using TKitKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;
using TKitKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers modifiers)>;

// One change, taken before it was made.
struct TKitUndoRecord {
    QString inserted;
    QString replaced;
    int selStart = 1;
    int replacedLength = 0;
    int insertedLength = 0;
    int caret = 1;
};

// The kit's context-menu texts.
inline constexpr char kKitMenuUndo[] = "&Undo";
inline constexpr char kKitMenuCut[] = "&Cut";
inline constexpr char kKitMenuCopy[] = "&Copy";
inline constexpr char kKitMenuPaste[] = "&Paste";
inline constexpr char kKitMenuDelete[] = "&Delete";
inline constexpr char kKitMenuSelectAll[] = "Select all";

// The shared insert mode: the kit application's, or the process's own while the kit is not started.
TKitEditMode KitEditMode();
void KitSetEditMode(TKitEditMode mode);

class TKitBaseEdit : public TKitCustomBevelPanel, public IKitEditState {
    Q_OBJECT
public:
    enum TIntProp { ipMaxLength = 0, ipSelStart = 1, ipSelLength = 2, ipCaretPos = 5 };
    enum TBoolProp { bpHideSelection = 0, bpReadOnly = 1, bpModified = 2, bpAutoSelect = 4, bpOEMConvert = 5,
                     bpFocusOnMouseAbove = 6 };

    explicit TKitBaseEdit(QWidget* parent = nullptr);
    ~TKitBaseEdit() override;

    // ---- text
    // An unchanged text does nothing; else stored (cut to MaxLength), caret to 1, selection
    // cleared, a fresh undo history, TextReplaced.
    void SetText(const QString& text);
    QString GetText() const;
    const QString& TextRef() const { return text_; }
    int TextLength() const { return int(text_.size()); }

    void SetIntProp(int index, int value);
    int GetIntProp(int index) const;
    void SetBoolProp(int index, bool value);
    bool GetBoolProp(int index) const;

    int MaxLength() const { return maxLength_; }
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    int CaretPos() const { return caretPos_; }
    bool ReadOnly() const { return readOnly_; }
    bool Modified() const { return modified_; }
    bool HideSelection() const { return hideSelection_; }
    bool AutoSelect() const { return autoSelect_; }
    bool OEMConvert() const { return oemConvert_; }  // kept; there is no OEM code page here
    bool FocusOnMouseAbove() const { return focusOnMouseAbove_; }
    bool TabOnEnter() const { return tabOnEnter_; }
    void SetTabOnEnter(bool value) { tabOnEnter_ = value; }
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    unsigned Options() const { return options_; }
    void SetOptions(unsigned value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TColor HighlightBack() const { return highlightBack_; }
    void SetHighlightBack(TColor value);
    TColor HighlightText() const { return highlightText_; }
    void SetHighlightText(TColor value);
    TKitCaret* Caret() const { return caret_; }
    TKit3DCaption* Font3D() const { return font3D_; }
    bool SelectionHidden() const { return selectionHidden_; }
    int ScrollOffset() const { return scrollOffset_; }

    // ---- editing
    // The one road of every change; see the class comment.
    void ReplaceSelection(const QString& text);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    bool CanUndo() const { return undoAvailable_; }
    // Replaces the range and restores the previous selection.
    void ReplaceRange(int start, int length, const QString& text);
    QString GetSelText() const;
    virtual void SelectWord();
    // Selects all, then deletes.
    virtual void ClearAll();
    // Moves the caret: the selection follows the rule of caret moves.
    void SetCaretPos(int position) { SetIntProp(ipCaretPos, position); }
    void SetSelection(int start, int length);

    // ---- the edit-control requests
    // 0-based start and end of the selection.
    void GetSel(int& start, int& end) const;
    // -1: cleared; (0, -1): all; (s, -1): from s to the end; else caret to s + 1, selection s .. e.
    void SetSel(int start, int end);
    int GetLineCount() const { return 1; }
    void EmptyUndoBuffer() { ClearUndo(); }
    // For the 0-based character n: its left edge in client coordinates.
    QPoint PosFromChar(int n) const;
    // The 0-based character at a client point (line in the high word).
    int CharFromPos(QPoint point) const;
    TRect GetRect() const { return textRect_; }

    // ---- rectangles
    const TRect& TextArea() const { return textArea_; }
    const TRect& TextRect() const { return textRect_; }
    virtual void UpdateTextRects();

    // ---- the context menu built for one popup; ownership goes to the caller
    QMenu* BuildContextMenu();

    // ---- IKitEditState
    bool IsModifiedState() const override { return GetModified(); }
    bool IsReadOnlyState() const override { return GetReadOnly(); }
    bool IsErrorState() const override { return false; }
    virtual bool GetModified() const { return modified_; }
    virtual bool GetReadOnly() const { return readOnly_; }
    virtual bool GetCanRedo() const { return false; }

    virtual int TextHeight() const;
    int QpHeight() const;

    TNotifyEvent OnChange, OnModified, OnCursorPosChanged;
    // A left double-click, after the word under the mouse was selected.
    TNotifyEvent OnDblClick;
    TKitTextChangeEvent OnTextChangedAt;
    TKitKeyPressEvent OnKeyPress;
    TKitKeyEvent OnKeyDown;
    std::function<bool(QObject* sender, QPoint screen)> OnContextPopup;  // true: handled

protected:
    virtual int LineFromY(int) const { return 0; }
    virtual int CharFromX(int) const { return 0; }
    virtual void AlignmentChanged() {}
    virtual void UpdateCaretPos() {}
    virtual bool IsProposalSelected() const { return false; }
    virtual void DoChange();
    virtual void TextReplaced() {}
    virtual void RepaintText() { update(); }
    virtual int PositionFromX(int) const { return 1; }
    // The position the mouse at a client point stands for (a multi-line edit uses both
    // coordinates and may scroll).
    virtual int PositionFromPoint(QPoint point) { return PositionFromX(point.x()); }
    virtual void CursorPosChanged();
    virtual void TextChangedAt(int position);
    virtual void BeforeReplace() {}
    virtual void AfterReplace() {}
    // May change or empty the text to refuse it.
    virtual void FilterInsert(int, QString&) {}
    virtual void TextDeleted(int, const QString&) {}
    virtual void PaintTextBackground(QPainter& p);
    virtual bool CanInsert(const QString&) const { return !readOnly_; }
    virtual bool CanCopy() const { return true; }
    virtual void AdjustTextArea(TRect&) {}
    virtual TRect GetInnerRect() const { return AlignRect(); }
    // The key table; true when the key was handled.
    virtual bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A typed character (after OnKeyPress).
    virtual void KeyPress(QChar key);
    // What a typed character does: OnKeyPress, then KeyPress unless it was swallowed.
    virtual void TypeChar(QChar key);
    void FireKeyPress(QChar& key);
    // ReplaceSelection past CanInsert, FilterInsert, MaxLength and the overwrite mode.
    void ForceReplaceSelection(const QString& text);
    // The character case rule of the single-line edits.
    virtual QChar ApplyCharCase(QChar key) const { return key; }
    virtual void FocusEntered(bool byMouse);
    virtual void FocusLeft();
    // What leaving the field makes of the typed text (a number read and bounded, a lone sign
    // dropped, a full name taken); Enter does the same before it goes on to the dialog.
    virtual void TakeTypedValue() {}
    // Caret to the position with the selection cleared, whatever keys are held.
    void PlaceCaret(int position);
    // Places the caret at (x, y) by the caret's style.
    void SetCaretPosition(int x, int y);
    // Sets the modified flag (OnModified on a change).
    void SetModified(bool value);
    bool TypingNow() const { return typing_; }
    bool ShiftHeld() const { return shiftHeld_; }
    bool Dragging() const { return dragging_; }
    void SetScrollOffset(int value) { scrollOffset_ = value; }
    bool UndoingNow() const { return undoing_; }

    void Paint(QPainter& p) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void ControlEntered(Qt::FocusReason reason) override;
    void ControlLeft() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void MouseEntered() override;
    bool event(QEvent* e) override;

private:
    void MoveCaret(int position);
    void ApplySelectionRule(int p, int q);
    void WriteShiftBits(Qt::KeyboardModifiers modifiers);
    void ShowContextMenu(QPoint local);
    void MouseTick();
    void StopMouseTimer();
    int WordStartBefore(int position) const;
    int WordStartAfter(int position) const;

    QString text_;
    int caretPos_ = 1;
    int prevCaretPos_ = 1;
    int selStart_ = 1;
    int selLength_ = 0;
    int scrollOffset_ = 0;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool hideSelection_ = true;
    bool autoSelect_ = false;
    bool oemConvert_ = false;
    bool focusOnMouseAbove_ = false;
    bool tabOnEnter_ = false;
    bool modified_ = false;
    bool undoAvailable_ = true;
    bool undoing_ = false;
    bool bypassRules_ = false;
    bool selectionHidden_ = true;
    bool typing_ = false;
    bool shiftHeld_ = false;
    bool mouseSelecting_ = false;
    bool dragging_ = false;
    bool useGlobalTimer_ = false;
    unsigned options_ = 0;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TColor highlightBack_ = clHighlight;
    TColor highlightText_ = clHighlightText;
    std::vector<TKitUndoRecord> undo_;
    std::vector<TKitUndoRecord> redo_;
    TKitCaret* caret_;
    TKit3DCaption* font3D_;
    std::unique_ptr<TKitTimer> mouseTimer_;
    QPoint mousePoint_;
    TRect textArea_;
    TRect textRect_;
};

}  // namespace nemrix
