#pragma once
// TKitCustomMemo: the kit's multi-line text editor on the base edit's text model (one string with
// CR LF line breaks, its caret, selection, keys and undo). It breaks the text into display rows
// itself: a row ends after an LF, or, with word wrap (or an alignment other than left), where it
// reaches the text width, after the last word-break character inside it. It scrolls by rows
// vertically and by pixels horizontally with two kit scroll bars, can rule its rows like lined
// paper and show a margin strip. The number of rows is kept piece by piece across edits.
// TKitMemoStrings is the Lines view: text lines between line breaks; TKitMarginObject describes
// the margin.
#include <QPen>
#include <QRawFont>
#include <QRegion>
#include <QString>

#include <array>
#include <climits>
#include <functional>
#include <unordered_map>
#include <vector>

#include "uikit/KitObject.h"
#include "uikit/ui/KitBaseEdit.h"
#include "uikit/ui/KitScrollBar.h"

namespace nemrix {

class TKitCustomMemo;
class TKitFillObject;

enum class TKitMemoScrollBarKind { skHorizontal, skVertical, skBoth, skAuto, skNone };
enum class TKitMarginAlignment { maLeft, maRight };

// Sender, painter, the margin's part beside the row, the row's first character (1-based), its length.
using TKitOnMarginRowPaint = std::function<void(QObject* sender, QPainter& p, const TRect& r, int firstChar, int length)>;

// The margin strip: Width 0 shows none.
class TKitMarginObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitMarginObject(QObject* parent = nullptr);

    int Width() const { return width_; }
    void SetWidth(int value);
    TKitMarginAlignment Alignment() const { return alignment_; }
    void SetAlignment(TKitMarginAlignment value);
    TKitFillObject* FillObject() const { return fill_; }
    void SetFillObject(const TKitFillObject& value);
    void Assign(const TKitObject* source) override;

private:
    int width_ = 0;
    TKitMarginAlignment alignment_ = TKitMarginAlignment::maLeft;
    TKitFillObject* fill_;
};

// The memo's text lines. An empty memo has none; otherwise line breaks + 1.
class TKitMemoStrings : public TKitObject {
    Q_OBJECT
public:
    explicit TKitMemoStrings(TKitCustomMemo& memo);
    int GetCount() const;
    // Line i without its break, or an empty text outside the lines.
    QString GetLine(int i) const;
    // Replaces line i (nothing outside the lines).
    void SetLine(int i, const QString& text);
    // Appends a line; the new count.
    int Add(const QString& text);
    // Inserts a line before line i (at the end when there are fewer lines).
    void Insert(int i, const QString& text);
    // Removes line i with its break (the last line with the break before it).
    void Delete(int i);
    void Clear();
    // The whole text (CR LF between the lines).
    QString GetText() const;
    void SetText(const QString& text);
    using TKitObject::Assign;
    void Assign(const TKitMemoStrings& source);

private:
    // The 1-based start of line i and the position of its LF (length + 1 when it has none).
    bool LineRange(int i, int& start, int& end) const;
    TKitCustomMemo& memo_;
};

class TKitCustomMemo : public TKitBaseEdit {
    Q_OBJECT
public:
    explicit TKitCustomMemo(QWidget* parent = nullptr);
    ~TKitCustomMemo() override;

    TKitMemoStrings& GetLines() { return *lines_; }
    // Changes made between these (through the lines and the caret) repaint only the rows on view
    // that look different, and the scroll bars take their range and position once at the end.
    void BeginLinesChange() { ++rowRepaint_; }
    void EndLinesChange();
    // Selection cleared, caret to 1, view to the top, then the lines' text.
    void SetLines(const TKitMemoStrings& lines);
    void SetReadOnly(bool value) { TKitBaseEdit::SetBoolProp(bpReadOnly, value); }
    TKitMemoScrollBarKind ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TKitMemoScrollBarKind kind);
    // 0 WordWrap, 1 WantTabs, 2 WantReturns, 3 Lined.
    bool GetBoolProp(int index) const;
    void SetBoolProp(int index, bool value);
    bool WordWrap() const { return wordWrap_; }
    bool WantTabs() const { return wantTabs_; }
    bool Lined() const { return lined_; }
    int TabChars() const { return tabChars_; }
    // Only 1 ... 128; re-measures the font.
    void SetTabChars(int value);
    bool AskForLoop() const { return askForLoop_; }
    void SetAskForLoop(bool value) { askForLoop_ = value; }
    const QPen& LineStyle() const { return lineStyle_; }
    void SetLineStyle(const QPen& value);
    TKitMarginObject* Margin() const { return margin_; }
    TKitScrollBarObject* VertScrollBar() const { return vertSettings_; }
    TKitScrollBarObject* HorizScrollBar() const { return horizSettings_; }
    void SetVertScrollBar(const TKitScrollBarObject& value);
    void SetHorizScrollBar(const TKitScrollBarObject& value);
    // The present bars (null when ScrollBars leaves them out).
    TKitScrollBar* VerticalBar() const { return vBar_; }
    TKitScrollBar* HorizontalBar() const { return hBar_; }
    // The text's colour; the font itself is the widget's font.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    // Background of the text area (the control's Color).
    void SetMemoColor(TColor value);

    // ---- measuring and rows
    int CharWidth(QChar c) const {
        if (c.unicode() < 256 && lineHeight_ >= 0) return widths_[c.unicode()];
        return WideCharWidth(c);
    }
    int TabWidth() const { return tabWidth_; }
    int LineHeight() const { return lineHeight_; }
    int TextHeight() const override;
    // Pixel width of text[from, to) (1-based positions) laid from the row start.
    int WidthOf(int from, int to) const;
    // Pixel width of the first count characters of a row's text.
    int TextWidthOf(const QString& text, qsizetype count) const;
    // The position after the row that starts at start.
    int RowEnd(int start) const;
    // The display rows less one (each line break and each wrap counted).
    int RowCount() const { return rowCount_; }
    int TopRow() const { return topRow_; }
    int TopChar() const { return topChar_; }
    int CurrentRow() const { return currentRow_; }
    int HorizontalOffset() const { return hOffset_; }
    int HorizontalRange() const { return hRange_; }
    // The starts of the rows on view (the last entry: the position after them).
    const std::vector<int>& VisibleRowStarts() const { return rowStarts_; }
    int VisibleRows() const { return visibleRows_; }
    // How many rows fit into the text area.
    int RowCapacity() const;
    // Scrolls by rows (negative: up).
    void ScrollRows(int rows);
    // The last row is on view (every row is when the text fits).
    bool ShowsLastRow() const { return topRow_ >= rowCount_ + 2 - RowCapacity(); }
    // While held, changes of the text and the caret leave the rows on view where they are (a
    // change before them moves them along with their text); the caret may leave the view.
    void SetViewHeld(bool held) { viewHeld_ = held; }
    TRect MarginRect() const { return marginRect_; }

    // ---- the edit-control answers
    int GetLineCount() const { return rowCount_ + 1; }
    int GetFirstVisibleLine() const { return topRow_; }
    // The 0-based start of row n (0-based); -1: of the caret's row.
    int LineIndex(int n) const;
    // The 0-based row of the 0-based character n; -1: of the selection start.
    int LineFromChar(int n) const;
    // -1: 0; else the length of the caret's row.
    int LineLength(int n) const;
    // The characters of row n (0-based).
    QString GetLine(int n) const;
    // The client point of the 0-based character n.
    QPoint PosFromChar(int n) const;
    // 0 line up, 1 line down, 2 page up, 3 page down.
    void Scroll(int code);
    // Rows vertically, characters of the caret's row horizontally; 1.
    int LineScroll(int rows, int chars);
    void ScrollCaret() { CaretIntoView(); }
    bool WantsTab() const { return wantTabs_; }
    bool FmtLines() const { return fmtLines_; }
    void SetFmtLines(bool value) { fmtLines_ = value; }

    TNotifyEvent OnRowCountChanged, OnCurrentRowChanged;
    TKitOnMarginRowPaint OnMarginRowPaint;

    void UpdateTextRects() override;
    void Loaded() override;

protected:
    void AlignmentChanged() override;
    void UpdateCaretPos() override;
    void TextReplaced() override;
    void RepaintText() override;
    int PositionFromPoint(QPoint point) override;
    void CursorPosChanged() override;
    void TextChangedAt(int position) override;
    void BeforeReplace() override;
    // Bare LFs typed or pasted become CR LF.
    void FilterInsert(int position, QString& text) override;
    void PaintTextBackground(QPainter& p) override;
    void AdjustTextArea(TRect& r) override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void Paint(QPainter& p) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void FaceChanged(QObject* sender) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TKitMemoStrings;
    // What one row on view shows: its text, where it starts and its selected part.
    struct TRowLook {
        bool shown = false;
        QString text;
        int x = 0, selFrom = 0, selTo = 0;
        bool operator==(const TRowLook&) const = default;
    };
    // The rows on view as they look now.
    std::vector<TRowLook> RowLooks();
    // Row k on view as it looks now.
    TRowLook RowLookAt(int k, bool showSelection) const;
    // How far the rows' text may draw beyond them (plain: drawn from the glyph table).
    int RowPad(bool plain) const;
    // The text area's rectangle of row k on view, with room (pad) for what its text draws beyond it.
    QRect RowArea(int k, int pad) const;
    // Repaints the rows on view whose look changed since it was last taken (all of the text area
    // when the view itself changed).
    void UpdateChangedRows();
    void Measure();
    void EnsureMeasured() const;
    bool Wraps() const;
    int TextWidth() const { return TextRect().Width(); }
    // Counts the rows of the whole text, repairing bare LFs.
    void RecountRows();
    // Line breaks and wraps within [from, to) of whole lines.
    int BreaksIn(int from, int to) const;
    void SetRowCount(int value);
    // The start of the row before the one starting at start.
    int RowStartBefore(int start) const;
    // The start of the row that holds pos, and that row's number.
    int RowStartOf(int pos, int* row = nullptr) const;
    void SetTop(int row, int start);
    void LayoutVisibleRows();
    void CaretIntoView();
    void PlaceBars();
    void UpdateBars();
    void ApplyAutoBars();
    int RowOrigin(int start, int end) const;
    int ColumnPos(int rowStart, int column) const;
    void PaintRow(QPainter& p, int start, int end, int y);
    // Text without 3D effects, spacing or decorations, enabled: drawn from the glyph table.
    bool PlainText() const;
    int WideCharWidth(QChar c) const;
    bool GlyphOf(QChar c, quint32& glyph) const;
    // Takes a glyph of the table's characters into its ink's reach; false: it reaches too far.
    bool InkFits(quint32 glyph, int width);
    // Every character of a row's text can be drawn from the glyph table.
    bool PlainDrawable(const QString& text) const;
    // Draws text[from, to) with its left end at x, its row's top at y; false (nothing drawn) where
    // the glyph table cannot draw it.
    bool DrawPlainRun(QPainter& p, int from, int to, int x, int y, TColor color);
    void PaintMargin(QPainter& p);
    void VertScroll(TKitScrollCode code);
    void HorizScroll(TKitScrollCode code);

    TKitMemoStrings* lines_;
    TKitScrollBar* vBar_ = nullptr;
    TKitScrollBar* hBar_ = nullptr;
    TKitScrollBarObject* vertSettings_;
    TKitScrollBarObject* horizSettings_;
    TKitMarginObject* margin_;
    TKitMemoScrollBarKind scrollBars_ = TKitMemoScrollBarKind::skNone;
    bool wordWrap_ = true;
    bool wantTabs_ = false;
    bool wantReturns_ = true;
    bool lined_ = false;
    bool askForLoop_ = true;
    bool fmtLines_ = false;
    int tabChars_ = 8;
    QPen lineStyle_{Qt::black, 1};
    TColor fontColor_ = clWindowText;

    std::array<int, 256> widths_{};
    // Characters beyond the first 256 as they are met (the font may change: cleared when measured).
    mutable std::unordered_map<char16_t, int> wideWidths_;
    mutable std::unordered_map<char16_t, quint32> wideGlyphs_;
    std::array<quint32, 256> glyphs_{};  // 0: the font has none
    QRawFont raw_;
    int ascent_ = 0;
    // Pixels the table's glyphs' ink reaches beyond their widths and beyond their rows.
    int overhang_ = 0, inkBeyondRow_ = 0;
    bool plain_ = false;  // of the paint under way
    int tabWidth_ = 0;
    int lineHeight_ = -1;
    int topChar_ = 1;
    int topRow_ = 1;
    int rowCount_ = 0;
    int currentRow_ = 1;
    int hOffset_ = 0;
    int hRange_ = 0;
    std::vector<int> rowStarts_;
    // What the rows on view were laid out for: the text's revision (counted up at every change
    // and measuring), the top row's start, the rows that fit, the text width and wrapping.
    struct TRowsKey {
        unsigned revision = 0;
        int top = 0, capacity = -1, width = -1;
        bool wraps = false;
        bool operator==(const TRowsKey&) const = default;
    };
    unsigned textRevision_ = 1;
    TRowsKey rowsKey_;
    int visibleRows_ = 0;
    TRect marginRect_;
    int countedWidth_ = -1;
    // A replacement under way: the start of its first line, the end of its last line, the length.
    int pendingFrom_ = 0, pendingTo_ = 0, pendingLength_ = 0, pendingBreaks_ = 0;
    bool pending_ = false;
    int lengthBefore_ = 0;
    bool scrollingByBar_ = false;
    bool inBars_ = false;
    bool holdView_ = false;  // the caret is not brought into view meanwhile
    bool viewHeld_ = false;  // nor while the owner holds the view (SetViewHeld)
    // Changes through the lines repaint only the rows they change.
    int rowRepaint_ = 0;
    bool barsPending_ = false;
    bool rowsPending_ = false;
    // The text's line breaks, counted once after each change (-1: not yet).
    mutable int lineBreaks_ = -1;
    // Of a replacement under way: the breaks outside the replaced part (-1: not counted) and the
    // replaced length.
    int breaksKept_ = -1, replacedLength_ = 0;
    int LineBreaks() const;
    std::vector<TRowLook> lookedRows_;
    TRect lookedArea_;
    int lookedHeight_ = -1;
    bool looked_ = false;
    QRegion paintRegion_;
    // The columns a paint covers (all of them for a whole paint).
    int paintLeft_ = INT_MIN / 2, paintRight_ = INT_MAX / 2;
};

}  // namespace nemrix
