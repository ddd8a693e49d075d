/*
 * Lays out, edits and paints multi-line text kept in one string, with positions counted from 1 and
 * lines ending in CR LF. RowEnd decides where a display row ends; counting, caret placement, hit
 * testing and painting step through the text with it from a known row start. topChar_ and topRow_
 * describe the same first row on view and have to change together. BeforeReplace records counts
 * that TextChangedAt corrects once the text has changed. Line changes bracketed by TRowRepaint put
 * off bars and repainting until EndLinesChange, which compares row looks and repaints the rows
 * that differ.
 */
#include "uikit/ui/KitCustomMemo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitDraw.h"
#include "uikit/KitFillObject.h"
#include "uikit/ui/KitScrollBar.h"

namespace nemrix {

namespace {

constexpr QChar kMemoCR = QChar(13);
constexpr QChar kMemoLF = QChar(10);
constexpr QChar kMemoTab = QChar(9);
constexpr int kBarSize = 16;

// RowEnd cuts after such a character, so it stays at the end of its row. A hyphen is not in the
// list, so a hyphenated word wraps as one piece.
bool IsWordBreak(QChar c) {
    switch (c.unicode()) {
        case 9:
        case 10:
        case 13:
        case ' ':
        case '!':
        case ',':
        case '.':
        case ';':
        case '=':
        case '?': return true;
        default: return false;
    }
}

// Bare LFs become CR LF.
QString RepairBreaks(const QString& text, QChar before = QChar()) {
    QString result;
    result.reserve(text.size());
    // The character in front of the insertion point decides about a leading LF: after a CR it is
    // left alone, otherwise it gets its own CR. "a\nb" becomes "a\r\nb", while "\r\n" stays as it
    // is.
    QChar previous = before;
    for (QChar c : text) {
        if (c == kMemoLF && previous != kMemoCR) result += kMemoCR;
        result += c;
        previous = c;
    }
    return result;
}

bool HasBareLF(const QString& text) {
    // An LF at index 0 counts as bare because the character before it is unknown here.
    // RepairBreaks looks at that character itself, so such a hit may still leave the text
    // unchanged.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == kMemoLF && (i == 0 || text[i - 1] != kMemoCR)) return true;
    return false;
}

}  // namespace

// =============================================================================== margin

TKitMarginObject::TKitMarginObject(QObject* parent) : TKitObject(parent), fill_(new TKitFillObject(this)) {
    // Set before OnChange is connected, so building the object reports no change of the margin.
    fill_->SetStyle(TKitFillStyle::sfNone);
    fill_->OnChange = [this](QObject*) { NotifyChanged(); };
}

void TKitMarginObject::SetWidth(int value) {
    // Negative widths become 0, the value at which AdjustTextArea reserves no margin and
    // PaintMargin paints nothing.
    value = std::max(0, value);
    if (width_ == value) return;
    width_ = value;
    NotifyChanged();
}

void TKitMarginObject::SetAlignment(TKitMarginAlignment value) {
    if (alignment_ == value) return;
    alignment_ = value;
    NotifyChanged();
}

void TKitMarginObject::SetFillObject(const TKitFillObject& value) { fill_->Assign(&value); }

void TKitMarginObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitMarginObject*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    // The fields are written directly, past the setters and their notifications, so
    // EndUpdate(true) closes the bracket for the whole copy.
    BeginUpdate();
    width_ = other->width_;
    alignment_ = other->alignment_;
    fill_->Assign(other->fill_);
    EndUpdate(true);
}

// =============================================================================== lines

namespace {

// Lets the lines change a read-only memo: they are the program's road, not the user's.
class TWritable {
public:
    // The state is read once, and the destructor switches read-only back on only if it was on
    // here. The qualified calls matter: the memo has a SetBoolProp of its own with different index
    // meanings, where 0 to 3 are word wrap, tabs, returns and ruled lines.
    explicit TWritable(TKitBaseEdit& edit) : edit_(edit), readOnly_(edit.ReadOnly()) {
        if (readOnly_) edit_.TKitBaseEdit::SetBoolProp(TKitBaseEdit::bpReadOnly, false);
    }
    ~TWritable() {
        if (readOnly_) edit_.TKitBaseEdit::SetBoolProp(TKitBaseEdit::bpReadOnly, true);
    }

private:
    TKitBaseEdit& edit_;
    bool readOnly_;
};

}  // namespace

namespace {

// Changes through the lines repaint only the rows on view they change.
class TRowRepaint {
public:
    // Declared after TWritable in the callers, so it is destroyed first: EndLinesChange runs while
    // the memo is still writable.
    explicit TRowRepaint(TKitCustomMemo& memo) : memo_(memo) { memo_.BeginLinesChange(); }
    ~TRowRepaint() { memo_.EndLinesChange(); }
    TRowRepaint(const TRowRepaint&) = delete;
    TRowRepaint& operator=(const TRowRepaint&) = delete;

private:
    TKitCustomMemo& memo_;
};

}  // namespace

TKitMemoStrings::TKitMemoStrings(TKitCustomMemo& memo) : TKitObject(&memo), memo_(memo) {}

int TKitMemoStrings::GetCount() const {
    const QString& t = memo_.TextRef();
    // A trailing break opens one more, empty line: "a" has 1 line and "a\r\n" has 2.
    return t.isEmpty() ? 0 : memo_.LineBreaks() + 1;
}

bool TKitMemoStrings::LineRange(int i, int& start, int& end) const {
    const QString& t = memo_.TextRef();
    if (i < 0 || t.isEmpty()) return false;
    const int breaks = memo_.LineBreaks();
    if (i > breaks) return false;
    if (2 * i > breaks) {
        // A line in the second half: its breaks are found from the end.
        qsizetype from = t.size() - 1, before = -1, after = -1;
        // The k-th LF stands in front of line k, so LF number i opens the wanted line and number i
        // + 1 closes it. With 3 breaks and i = 2, the first step finds the closing LF and the
        // second the opening one. This needs LineBreaks to agree with the text: a stale count
        // would pick the wrong line.
        for (int k = breaks; k >= i; --k) {
            const qsizetype lf = t.lastIndexOf(kMemoLF, from);
            if (k == i + 1) after = lf;
            if (k == i) before = lf;
            from = lf - 1;
        }
        start = int(before) + 2;
        end = i == breaks ? int(t.size()) + 1 : int(after) + 1;
        return true;
    }
    start = 1;
    for (int k = 0; k < i; ++k) {
        const qsizetype lf = t.indexOf(kMemoLF, start - 1);
        if (lf < 0) return false;
        start = int(lf) + 2;
    }
    const qsizetype lf = t.indexOf(kMemoLF, start - 1);
    end = lf < 0 ? int(t.size()) + 1 : int(lf) + 1;
    return true;
}

QString TKitMemoStrings::GetLine(int i) const {
    int start = 0, end = 0;
    if (!LineRange(i, start, end)) return QString();
    const QString& t = memo_.TextRef();
    int contentEnd = end;
    // end <= t.size() means the line is closed by an LF, and t[end - 2] is the character before
    // it. The check against start keeps an empty line from looking at the text in front of it.
    if (end <= t.size() && end - 1 >= start && t[end - 2] == kMemoCR) --contentEnd;
    return t.mid(start - 1, contentEnd - start);
}

void TKitMemoStrings::SetLine(int i, const QString& text) {
    int start = 0, end = 0;
    if (!LineRange(i, start, end)) return;
    const QString& t = memo_.TextRef();
    int contentEnd = end;
    if (end <= t.size() && end - 1 >= start && t[end - 2] == kMemoCR) --contentEnd;
    // An equal line returns before the caret, the read-only state or the repaint counter is
    // touched.
    if (t.mid(start - 1, contentEnd - start) == text) return;
    // A caret after the line keeps its place in the text.
    const int caret = memo_.CaretPos(), delta = int(text.size()) - (contentEnd - start);
    // Decided before the replacement, while contentEnd still fits the text. With a caret at 10
    // behind a line that goes from "ab" to "abcd", delta is 2 and the caret ends at 12.
    const bool moveCaret = memo_.SelLength() == 0 && caret >= contentEnd;
    TWritable writable(memo_);
    TRowRepaint rows(memo_);
    memo_.ReplaceRange(start, contentEnd - start, text);
    if (moveCaret) memo_.SetCaretPos(caret + delta);
}

// Indexes outside the range are accepted: 0 or less inserts at the front, the line count or more
// at the end. The line break is placed so that the neighbours keep theirs.
void TKitMemoStrings::Insert(int i, const QString& text) {
    const QString& t = memo_.TextRef();
    QString insert;
    int at = 1;
    if (t.isEmpty()) {
        insert = text;
    } else if (i <= 0) {
        insert = text + QStringLiteral("\r\n");
    } else if (i >= GetCount()) {
        at = int(t.size()) + 1;
        insert = QStringLiteral("\r\n") + text;
    } else {
        // Before the i-th line break, or at the end.
        at = int(t.size()) + 1;
        qsizetype from = 0;
        for (int k = 0; k < i; ++k) {
            const qsizetype lf = t.indexOf(kMemoLF, from);
            if (lf < 0) {
                at = int(t.size()) + 1;
                break;
            }
            at = int(lf) + 1;
            if (lf > 0 && t[lf - 1] == kMemoCR) --at;
            from = lf + 1;
        }
        insert = QStringLiteral("\r\n") + text;
    }
    TWritable writable(memo_);
    TRowRepaint rows(memo_);
    // ReplaceSelection works at the selection, so an empty one is set at the insertion point
    // first. Unlike SetLine, the caret is not put back afterwards.
    memo_.SetSelection(at, 0);
    memo_.SetCaretPos(at);
    memo_.ReplaceSelection(insert);
}

int TKitMemoStrings::Add(const QString& text) {
    Insert(GetCount(), text);
    // The line count after the insertion, not the index of the new line: adding "b" to "a" gives
    // 2.
    return GetCount();
}

void TKitMemoStrings::Delete(int i) {
    int start = 0, end = 0;
    if (!LineRange(i, start, end)) return;
    const QString& t = memo_.TextRef();
    const int n = int(t.size());
    int from = start, to = end + 1;  // through its LF
    if (end > n) {
        // The last line takes the break before it.
        to = n + 1;
        if (start > 1) {
            from = start - 1;
            if (from > 1 && t[from - 2] == kMemoCR) --from;
        }
    }
    // A caret after the line keeps its place in the text (as with SetLine), and the view its
    // rows: the first line of a text followed at its end goes without the view leaving the end.
    const int caret = memo_.CaretPos();
    const bool keepCaret = memo_.SelLength() == 0 && caret >= to;
    TWritable writable(memo_);
    // While set, CaretIntoView does nothing, so moving the selection to the deleted line does not
    // scroll there. It is cleared before the caret returns to its shifted place, and that last
    // move may scroll again.
    memo_.holdView_ = keepCaret;
    memo_.SetSelection(from, to - from);
    memo_.ReplaceSelection(QString());
    memo_.holdView_ = false;
    if (keepCaret) memo_.SetCaretPos(caret - (to - from));
}

void TKitMemoStrings::Clear() {
    TWritable writable(memo_);
    memo_.ClearAll();
}

QString TKitMemoStrings::GetText() const { return memo_.GetText(); }
void TKitMemoStrings::SetText(const QString& text) { memo_.SetText(text); }
void TKitMemoStrings::Assign(const TKitMemoStrings& source) { SetText(source.GetText()); }

// =============================================================================== memo

TKitCustomMemo::TKitCustomMemo(QWidget* parent)
    : TKitBaseEdit(parent),
      lines_(new TKitMemoStrings(*this)),
      vertSettings_(new TKitScrollBarObject(this)),
      horizSettings_(new TKitScrollBarObject(this)),
      margin_(new TKitMarginObject(this)) {
    // The margin's width and side change the room left for the text, so the rectangles are
    // computed anew before the repaint.
    margin_->OnChange = [this](QObject*) {
        UpdateTextRects();
        update();
    };
    resize(185, 89);
    UpdateTextRects();
}

TKitCustomMemo::~TKitCustomMemo() {
    // Blocks UpdateBars while the bars are being deleted; it would otherwise use bars that are
    // already gone.
    inBars_ = true;
    delete vBar_;
    delete hBar_;
    vBar_ = hBar_ = nullptr;
}

// ---- settings

void TKitCustomMemo::SetLines(const TKitMemoStrings& lines) {
    // The text is taken first, then caret, selection and view go back to the start, so that no old
    // position points past the end of a shorter new text.
    const QString text = lines.GetText();
    SetSelection(1, 0);
    SetCaretPos(1);
    topRow_ = topChar_ = 1;
    hRange_ = hOffset_ = 0;
    SetText(text);
    RecountRows();
}

bool TKitCustomMemo::GetBoolProp(int index) const {
    switch (index) {
        case 0: return wordWrap_;
        case 1: return wantTabs_;
        case 2: return wantReturns_;
        case 3: return lined_;
        default: return false;
    }
}

void TKitCustomMemo::SetBoolProp(int index, bool value) {
    switch (index) {
        case 0:
            if (wordWrap_ == value) return;
            wordWrap_ = value;
            // Wrapping changes the row starts and the row numbers, so the old top row and
            // horizontal offset mean nothing any more. They are reset before RecountRows, which
            // works with them.
            hOffset_ = hRange_ = 0;
            topChar_ = topRow_ = 1;
            RecountRows();
            UpdateBars();
            UpdateCaretPos();
            update();
            break;
        case 1: wantTabs_ = value; break;
        case 2: wantReturns_ = value; break;
        case 3:
            if (lined_ == value) return;
            lined_ = value;
            UpdateBars();
            update();
            break;
        default: break;
    }
}

void TKitCustomMemo::SetTabChars(int value) {
    // Values outside 1 to 128 are ignored, not clamped. Measure has to run before RecountRows,
    // since the tab width decides where rows wrap.
    if (value < 1 || value > 128 || value == tabChars_) return;
    tabChars_ = value;
    Measure();
    RecountRows();
    update();
}

void TKitCustomMemo::SetLineStyle(const QPen& value) {
    lineStyle_ = value;
    // The pen width is part of TextHeight for ruled text, so the number of rows that fit, and with
    // it the bar's range, can change.
    UpdateBars();
    update();
}

void TKitCustomMemo::SetVertScrollBar(const TKitScrollBarObject& value) {
    // The settings are kept apart from the bar, so they hold while no bar exists; SetScrollBars
    // applies them to a bar it creates later.
    vertSettings_->Assign(&value);
    if (vBar_) vertSettings_->ApplyTo(vBar_);
}

void TKitCustomMemo::SetHorizScrollBar(const TKitScrollBarObject& value) {
    horizSettings_->Assign(&value);
    if (hBar_) horizSettings_->ApplyTo(hBar_);
}

void TKitCustomMemo::SetFontColor(TColor value) {
    fontColor_ = value;
    update();
}

void TKitCustomMemo::SetMemoColor(TColor value) {
    SetColor(value);
    update();
}

// ---- measuring

void TKitCustomMemo::Measure() {
    ++textRevision_;  // the rows are laid out anew
    const QFontMetrics fm(font());
    const int tracing = Font3D()->Tracing();
    // Control characters get width 0, so CR and LF take no room in a row and can stay inside
    // measured ranges.
    for (int c = 0; c < 256; ++c) widths_[size_t(c)] = c < 32 ? 0 : fm.horizontalAdvance(QChar(c)) + tracing;
    lineHeight_ = fm.height() + 2;
    // At least 1, because the width code takes remainders by tabWidth_ and a zero would divide by
    // zero.
    tabWidth_ = std::max(1, tabChars_ * fm.averageCharWidth());
    widths_[9] = tabWidth_;
    // The caches for characters from 256 up belong to the old font; they fill again on demand.
    wideWidths_.clear();
    ascent_ = fm.ascent();
    // The glyphs of the font's own characters, for rows drawn without shaping.
    raw_ = QRawFont::fromFont(font());
    glyphs_.fill(0);
    wideGlyphs_.clear();
    // How far their ink reaches beyond their boxes: sideways beyond the character's width, up and
    // down beyond its row.
    overhang_ = 0;
    inkBeyondRow_ = 0;
    if (raw_.isValid()) {
        for (int c = 32; c < 256; ++c) {
            const QChar ch(c);
            quint32 glyph = 0;
            int count = 1;
            // An entry stays 0 when the font has no glyph of its own or its ink reaches too far.
            // GlyphOf reads 0 as "not from the table", and the run then goes to KitDrawCaption.
            if (raw_.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1 && glyph != 0 && InkFits(glyph, widths_[size_t(c)]))
                glyphs_[size_t(c)] = glyph;
        }
    }
}

bool TKitCustomMemo::InkFits(quint32 glyph, int width) {
    // A glyph reaching far beyond its box (more than a row's height) is left to the text drawing.
    const QRectF ink = raw_.boundingRect(glyph);
    if (ink.isEmpty()) return true;
    // How far the ink leaves the character's box, rounded up plus one pixel. With a width of 10
    // and ink from -1.2 to 10.5 the larger excess is 1.2, which gives 3.
    const int sideways = int(std::ceil(std::max(-ink.left(), ink.right() - width))) + 1;
    const int vertical = int(std::ceil(std::max(-ink.top() - ascent_, ink.bottom() - (lineHeight_ - ascent_)))) + 1;
    // Returns before the maxima are raised, so one extreme glyph does not enlarge the repaint area
    // of the others.
    if (sideways > lineHeight_ || vertical > lineHeight_) return false;
    overhang_ = std::max(overhang_, sideways);
    inkBeyondRow_ = std::max(inkBeyondRow_, vertical);
    return true;
}

void TKitCustomMemo::EnsureMeasured() const {
    // A negative lineHeight_ means nothing has been measured yet. Measuring waits for the first
    // use, which may come from a const method, hence the cast.
    if (lineHeight_ < 0) const_cast<TKitCustomMemo*>(this)->Measure();
}

int TKitCustomMemo::WideCharWidth(QChar c) const {
    EnsureMeasured();
    if (c.unicode() < 256) return widths_[c.unicode()];
    const auto known = wideWidths_.find(c.unicode());
    if (known != wideWidths_.end()) return known->second;
    const int width = QFontMetrics(font()).horizontalAdvance(c) + Font3D()->Tracing();
    // Kept per UTF-16 unit until Measure clears the map, so a font change cannot leave old widths
    // behind. The halves of a surrogate pair are measured separately.
    wideWidths_.emplace(c.unicode(), width);
    return width;
}

int TKitCustomMemo::TextHeight() const {
    EnsureMeasured();
    // The distance from one row to the next. Ruled text adds the pen width, at least 1: a
    // lineHeight_ of 18 gives 20 with a pen of 2 and 19 with a pen of 0.
    return lineHeight_ + (lined_ ? std::max(1, lineStyle_.width()) : 0);
}

int TKitCustomMemo::TextWidthOf(const QString& text, qsizetype count) const {
    int w = 0;
    for (qsizetype i = 0; i < count && i < text.size(); ++i) {
        const QChar c = text[i];
        // A tab runs to the next stop: with tabWidth_ 40 and w at 55 it adds 25 and ends at 80,
        // and at exactly 40 it adds a full 40. The text has to begin at a row start, since stops
        // are counted from there.
        w += c == kMemoTab ? tabWidth_ - w % tabWidth_ : CharWidth(c);
    }
    return w;
}

int TKitCustomMemo::WidthOf(int from, int to) const {
    const QString& t = TextRef();
    int w = 0;
    // Lets callers pass an end beyond the text; it is cut to the place after the last character.
    // As in TextWidthOf, tab stops count from the start of the range.
    to = std::min(to, int(t.size()) + 1);
    for (int p = std::max(1, from); p < to; ++p) {
        const QChar c = t[p - 1];
        w += c == kMemoTab ? tabWidth_ - w % tabWidth_ : CharWidth(c);
    }
    return w;
}

// Centred and right-aligned text wraps even with word wrap off, so a horizontal offset exists only
// for left-aligned, unwrapped text.
bool TKitCustomMemo::Wraps() const { return wordWrap_ || Alignment() != TAlignment::taLeftJustify; }

// Counts full rows; a row cut off at the bottom is left out. At least 1, so paging and layout
// still move in a very low control.
int TKitCustomMemo::RowCapacity() const { return std::max(1, TextRect().Height() / TextHeight()); }

// ---- rows

int TKitCustomMemo::RowEnd(int start) const {
    EnsureMeasured();
    const QString& t = TextRef();
    const int n = int(t.size());
    const int limit = TextWidth();
    // With no room at all the text is not wrapped, as otherwise each character would make a row of
    // its own.
    const bool wrap = Wraps() && limit > 0;
    int w = 0, lastBreak = 0;
    for (int p = start; p <= n; ++p) {
        const QChar c = t[p - 1];
        if (c == kMemoLF) return p + 1;
        const int cw = c == kMemoTab ? tabWidth_ - w % tabWidth_ : CharWidth(c);
        // p > start leaves at least one character in a row even when it is wider than the room, so
        // callers that loop over rows make progress.
        if (wrap && p > start && w + cw > limit) {
            // Cuts behind the last word break, or in front of p inside a word that fills the row.
            // With a limit of 50 and characters 10 wide, "ab cdefg" overflows at position 6; the
            // last break is 3, so the next row starts at 4.
            int cut = lastBreak > 0 ? lastBreak + 1 : p;
            if (cut <= n && t[cut - 1] == kMemoLF) ++cut;
            return cut;
        }
        w += cw;
        // Noted after the width test, so a break character that does not fit itself is not a place
        // to cut.
        if (IsWordBreak(c)) lastBreak = p;
    }
    return n + 1;
}

// Counts row ends from a row start up to, but not including, the row that begins at to. A row
// ending with the text counts only if it closes with an LF, so the result for a whole text is its
// number of rows minus 1: "a\r\nb" gives 1.
int TKitCustomMemo::BreaksIn(int from, int to) const {
    const QString& t = TextRef();
    const int n = int(t.size());
    int breaks = 0;
    for (int p = from; p <= n && p < to;) {
        const int e = RowEnd(p);
        if (e <= n || t[e - 2] == kMemoLF) ++breaks;
        p = e;
    }
    return breaks;
}

// rowCount_ holds row ends, not rows: the last row has the number rowCount_ + 1, and an empty text
// has 0. Other code here adds that 1 where it needs the rows themselves.
void TKitCustomMemo::SetRowCount(int value) {
    if (value == rowCount_) return;
    rowCount_ = value;
    if (OnRowCountChanged) OnRowCountChanged(this);
    UpdateBars();
}

void TKitCustomMemo::RecountRows() {
    EnsureMeasured();
    if (HasBareLF(TextRef())) {
        // Changed in place: the caret keeps its place in the text.
        const int caret = CaretPos();
        // Counts the CRs that will be added in front of the caret. In "a\nb" with the caret at 3
        // one is added, and the caret moves to 4. The repaired text has no bare LF, so the next
        // count does not come back here.
        const QString before = TextRef().left(caret - 1);
        const int shift = int(RepairBreaks(before).size() - before.size());
        TKitBaseEdit::SetText(RepairBreaks(TextRef()));
        SetCaretPos(caret + shift);
        return;  // SetText counted again
    }
    // Remembers the width these rows were wrapped for. UpdateTextRects recounts when it differs,
    // and BeforeReplace then refuses to work with differences.
    countedWidth_ = TextWidth();
    pending_ = false;
    if (!Wraps()) {
        // The widest line sets the horizontal range.
        const QString& t = TextRef();
        int widest = 0;
        for (int p = 1; p <= t.size();) {
            const int e = RowEnd(p);
            widest = std::max(widest, WidthOf(p, e));
            p = e;
        }
        hRange_ = std::max(0, widest - TextWidth());
        hOffset_ = std::min(hOffset_, hRange_);
    } else {
        hRange_ = hOffset_ = 0;
    }
    SetRowCount(BreaksIn(1, TextLength() + 1));
    // A shorter text can leave the view beyond its end; it then starts again at the first row.
    if (topChar_ > TextLength() + 1 || topRow_ > rowCount_ + 1) topChar_ = topRow_ = 1;
    UpdateBars();
}

// Finds the row holding pos by walking from the top row on view when pos is not before it,
// otherwise from the start of the text. This relies on topChar_ being a true row start with
// topRow_ as its number.
int TKitCustomMemo::RowStartOf(int pos, int* row) const {
    const QString& t = TextRef();
    const int n = int(t.size());
    pos = std::clamp(pos, 1, n + 1);
    int p = pos >= topChar_ ? topChar_ : 1;
    int r = pos >= topChar_ ? topRow_ : 1;
    for (;;) {
        const int e = RowEnd(p);
        // The place after the last character belongs to the last row unless the text ends with an
        // LF; then the walk takes one more step to the empty row, where RowEnd makes no progress
        // and the loop ends.
        if (pos < e || e == p || (e == n + 1 && (n == 0 || t[n - 1] != kMemoLF))) break;
        p = e;
        ++r;
    }
    if (row) *row = r;
    return p;
}

int TKitCustomMemo::RowStartBefore(int start) const {
    if (start <= 1) return 1;
    const QString& t = TextRef();
    // Wrapped rows can only be found going forward, so this goes back to the start of the line and
    // walks its rows until one reaches start. If the character before start is an LF, the line it
    // closes is searched.
    int q = start - 1;
    while (q > 1 && t[q - 2] != kMemoLF) --q;
    int p = q;
    for (;;) {
        const int e = RowEnd(p);
        if (e >= start || e == p) return p;
        p = e;
    }
}

void TKitCustomMemo::SetTop(int row, int start) {
    // The number and the character are set as a pair; changing one alone would make RowStartOf
    // count wrongly from the top.
    if (row == topRow_ && start == topChar_) return;
    topRow_ = row;
    topChar_ = start;
    UpdateBars();
    update();
}

void TKitCustomMemo::ScrollRows(int rows) {
    // The top row at which the last row stands at the bottom. With 10 rows, rowCount_ is 9, and
    // with room for 4 the result is 7, showing rows 7 to 10. Positive rows move toward the end of
    // the text.
    const int maxTop = std::max(1, rowCount_ + 2 - RowCapacity());
    int row = topRow_, start = topChar_;
    while (rows > 0 && row < maxTop) {
        const int e = RowEnd(start);
        if (e == start) break;
        start = e;
        ++row;
        --rows;
    }
    while (rows < 0 && row > 1) {
        start = RowStartBefore(start);
        --row;
        ++rows;
    }
    SetTop(row, start);
    const bool saved = scrollingByBar_;
    // Tells UpdateCaretPos to hide a caret that is off to the side instead of scrolling back to
    // it. The old value is restored, so a call from inside another scroll does not switch the flag
    // off early.
    scrollingByBar_ = true;
    UpdateCaretPos();
    scrollingByBar_ = saved;
}

void TKitCustomMemo::LayoutVisibleRows() {
    EnsureMeasured();
    const int capacity = RowCapacity();
    // Laid out again only when the text, the top row, the room or the measures changed.
    const TRowsKey key{textRevision_, topChar_, capacity, TextWidth(), Wraps()};
    if (rowsKey_ == key) return;
    rowsKey_ = key;
    const QString& t = TextRef();
    const int n = int(t.size());
    // rowStarts_ gets one entry more than there are visible rows: the last is where the row after
    // the view begins. Row k therefore runs from entry k to entry k + 1.
    rowStarts_.clear();
    int p = topChar_;
    for (int i = 0; i < capacity; ++i) {
        // The place after the text is laid out as a row only for an empty text or after a closing
        // LF, where the caret can stand on an empty row.
        if (p > n && !(p == n + 1 && (n == 0 || t[n - 1] == kMemoLF))) break;
        rowStarts_.push_back(p);
        const int e = RowEnd(p);
        if (e == p) break;
        p = e;
    }
    visibleRows_ = int(rowStarts_.size());
    rowStarts_.push_back(p);
}

// The left edge of a row before horizontal scrolling; callers subtract hOffset_. CR and LF have no
// width, so a range that includes them gives the same edge.
int TKitCustomMemo::RowOrigin(int start, int end) const {
    const TRect& r = TextRect();
    switch (Alignment()) {
        case TAlignment::taRightJustify: return r.Right - WidthOf(start, end);
        case TAlignment::taCenter: return r.Left + (r.Width() - WidthOf(start, end)) / 2;
        default: return r.Left;
    }
}

int TKitCustomMemo::ColumnPos(int rowStart, int column) const {
    const QString& t = TextRef();
    const int e = RowEnd(rowStart);
    int last = e;
    // A row that closes with a break offers its last place in front of the break. For "ab\r\n"
    // from 1, column 10 gives 3, so moving onto a short row does not put the caret between CR and
    // LF.
    if (e - 1 >= rowStart && e - 1 <= t.size() && t[e - 2] == kMemoLF) {
        last = e - 1;
        if (last - 1 >= rowStart && t[last - 2] == kMemoCR) --last;
    }
    return std::min(rowStart + column, last);
}

// ---- caret

void TKitCustomMemo::CaretIntoView() {
    // Both flags keep the view where it is while the caret passes through places that are not its
    // final ones.
    if (holdView_ || viewHeld_) return;
    EnsureMeasured();
    const int caret = CaretPos();
    if (caret < topChar_) {
        int row = 1;
        const int start = RowStartOf(caret, &row);
        SetTop(row, start);
        return;
    }
    LayoutVisibleRows();
    const int n = TextLength();
    // The start of the row after the view. A caret there is still on view only at the text's end,
    // and then only if the last laid-out row is the empty one or the text does not close with an
    // LF.
    const int end = rowStarts_.back();
    const bool onView = caret < end || (caret == end && end == n + 1 && visibleRows_ > 0 &&
                                        (rowStarts_[size_t(visibleRows_ - 1)] == end || n == 0 || TextRef()[n - 1] != kMemoLF));
    if (onView) return;
    int row = 1;
    int start = RowStartOf(caret, &row);
    if (caret == n + 1) {
        // At the end of the text the view goes back by the room minus one row, so the last row
        // stands at the bottom: with room for 5 and the caret in row 20, row 16 comes on top. A
        // caret elsewhere gets its own row on top.
        for (int k = 0; k < RowCapacity() - 1 && row > 1; ++k) {
            start = RowStartBefore(start);
            --row;
        }
    }
    SetTop(row, start);
}

void TKitCustomMemo::CursorPosChanged() {
    // Scrolls before the base class handles the move, so that what follows works with the final
    // top row.
    CaretIntoView();
    TKitBaseEdit::CursorPosChanged();
}

void TKitCustomMemo::UpdateCaretPos() {
    LayoutVisibleRows();
    const int caret = CaretPos();
    const int n = TextLength();
    int k = -1;
    // Looks for the caret among the rows on view. The last row also takes the place after the
    // text, unless it closes with an LF.
    for (int i = 0; i < visibleRows_; ++i) {
        const int s = rowStarts_[size_t(i)], e = rowStarts_[size_t(i) + 1];
        if ((caret >= s && caret < e) || (caret == n + 1 && i == visibleRows_ - 1 && e == n + 1)) {
            k = i;
            if (caret == e && e > s && TextRef()[e - 2] == kMemoLF) k = -1;  // the row after the break
            break;
        }
    }
    int row = 0;
    if (k >= 0) row = topRow_ + k;
    else RowStartOf(caret, &row);
    // The row number is worked out even for a caret off view, so OnCurrentRowChanged follows the
    // caret and not the scrolling.
    if (row != currentRow_) {
        currentRow_ = row;
        if (OnCurrentRowChanged) OnCurrentRowChanged(this);
    }
    if (k < 0) {
        if (hasFocus()) Caret()->Hide();
        return;
    }
    const int s = rowStarts_[size_t(k)], e = rowStarts_[size_t(k) + 1];
    const TRect& r = TextRect();
    int x = RowOrigin(s, e) + WidthOf(s, caret) - hOffset_;
    const int y = r.Top + TextHeight() * k;
    if (!Wraps()) {
        const bool right = x > r.Right - 2, left = x < r.Left && hOffset_ > 0;
        if ((right || left) && scrollingByBar_) {
            if (hasFocus()) Caret()->Hide();
            return;
        }
        if (right) {
            int wordEnd = caret;
            const QString& t = TextRef();
            while (wordEnd <= n && !IsWordBreak(t[wordEnd - 1])) ++wordEnd;
            // Scrolls far enough to show the whole word at the caret and leaves 2 pixels for the
            // caret itself. In a text area 100 wide, a word ending at 150 gives an offset of 52.
            hOffset_ = std::max(0, RowOrigin(s, e) - r.Left + WidthOf(s, wordEnd) - (r.Width() - 2));
            x = RowOrigin(s, e) + WidthOf(s, caret) - hOffset_;
            // The offset may pass the measured range because of those pixels, so the range grows
            // with it and the bar can show the position.
            if (hRange_ < hOffset_) hRange_ = hOffset_;
            UpdateBars();
            update();
        } else if (left) {
            hOffset_ = std::max(0, hOffset_ - (r.Left - x));
            x = RowOrigin(s, e) + WidthOf(s, caret) - hOffset_;
            UpdateBars();
            update();
        }
    }
    SetCaretPosition(x, y);
    if (hasFocus() && !Caret()->Visible()) Caret()->Show(Designing());
}

// ---- text changes

void TKitCustomMemo::TextReplaced() {
    // The text is exchanged as a whole, so the cached layout, line count and view are dropped
    // before the rows are counted again.
    ++textRevision_;
    lineBreaks_ = -1;
    topChar_ = topRow_ = 1;
    hOffset_ = 0;
    RecountRows();
    UpdateCaretPos();
    update();
}

void TKitCustomMemo::BeforeReplace() {
    ++textRevision_;
    pending_ = false;
    lengthBefore_ = TextLength();
    // The line breaks outside the replaced part stay: the count is carried over the change.
    replacedLength_ = SelLength();
    breaksKept_ = -1;
    if (lineBreaks_ >= 0)
        breaksKept_ = lineBreaks_ - int(QStringView(TextRef()).mid(SelStart() - 1, SelLength()).count(kMemoLF));
    // Without a valid count for the current width there is nothing to correct; pending_ stays
    // false and TextChangedAt counts everything again.
    if (lineHeight_ < 0 || countedWidth_ != TextWidth()) return;
    const QString& t = TextRef();
    const int n = int(t.size());
    // Widens the replaced range to whole lines, since wrapping cannot carry a change past an LF.
    // In "ab\r\ncd\r\nef", replacing "c" gives from 5 and to 9, the line "cd" with its break, and
    // pendingBreaks_ is 1.
    int from = SelStart();
    while (from > 1 && t[from - 2] != kMemoLF) --from;
    int to = SelStart() + SelLength();
    while (to <= n && t[to - 1] != kMemoLF) ++to;
    to = std::min(to + 1, n + 1);
    pendingFrom_ = from;
    pendingTo_ = to;
    pendingLength_ = n;
    pendingBreaks_ = BreaksIn(from, to);
    pending_ = true;
}

void TKitCustomMemo::FilterInsert(int position, QString& text) {
    // The character in front of the insertion point, so that an LF inserted right behind a CR is
    // not given a second one.
    const QChar before = position > 1 && position - 1 <= TextLength() ? TextRef()[position - 2] : QChar();
    if (HasBareLF(text) || (text.startsWith(kMemoLF) && before != kMemoCR)) text = RepairBreaks(text, before);
}

int TKitCustomMemo::LineBreaks() const {
    // -1 stands for unknown; the text is then counted once. These are line ends in the text, not
    // the wrapped rows that rowCount_ counts.
    if (lineBreaks_ < 0) lineBreaks_ = int(TextRef().count(kMemoLF));
    return lineBreaks_;
}

void TKitCustomMemo::TextChangedAt(int position) {
    ++textRevision_;
    lineBreaks_ = -1;
    if (breaksKept_ >= 0) {
        // The new length minus what was kept: 20 characters with 5 replaced and 18 afterwards
        // means 3 were inserted. If the figures do not fit, lineBreaks_ stays -1 and is counted on
        // demand.
        const int inserted = TextLength() - (lengthBefore_ - replacedLength_);
        if (inserted >= 0 && position >= 1 && position - 1 + inserted <= TextLength())
            lineBreaks_ = breaksKept_ + int(QStringView(TextRef()).mid(position - 1, inserted).count(kMemoLF));
        breaksKept_ = -1;
    }
    bool shifted = false;
    if (pending_) {
        pending_ = false;
        // The end of the recorded lines in the new text, moved by the change in length. Everything
        // behind it wraps as before.
        const int to = pendingTo_ + TextLength() - pendingLength_;
        if (!Wraps()) {
            int widest = 0;
            for (int p = pendingFrom_; p < to && p <= TextLength();) {
                const int e = RowEnd(p);
                widest = std::max(widest, WidthOf(p, e));
                p = e;
            }
            // The range only grows in this step; that the widest line became shorter shows at the
            // next RecountRows.
            hRange_ = std::max(hRange_, widest - TextWidth());
        }
        // Takes the old rows of the changed lines out of the count and puts the new ones in: with
        // 40 counted, 2 before and 3 now, the result is 41.
        const int rows = rowCount_ - pendingBreaks_ + BreaksIn(pendingFrom_, to);
        if (topChar_ > 1 && pendingTo_ <= topChar_) {
            // The changed lines end before the first row on view: that row keeps its text and
            // moves along, by the characters and the rows the change added or took away.
            topChar_ += TextLength() - pendingLength_;
            topRow_ += rows - rowCount_;
            shifted = true;
        }
        // Called after topRow_ was moved, because it also updates the bars, which read both.
        SetRowCount(rows);
    } else {
        RecountRows();
    }
    if (!shifted && topChar_ > 1 && position <= topChar_) {
        // The change lies before the view (or at its start): the first visible text moved by
        // the change, and the rows before it are counted again.
        const int moved = std::clamp(std::max(position, topChar_ + TextLength() - lengthBefore_), 1, TextLength() + 1);
        // Back to the first row, so that RowStartOf walks from the start of the text and does not
        // trust a top row the change has made doubtful.
        topChar_ = topRow_ = 1;
        int row = 1;
        const int start = RowStartOf(moved, &row);
        topChar_ = start;
        topRow_ = row;
    }
    if (topChar_ > TextLength() + 1) topChar_ = topRow_ = 1;
    UpdateBars();
    TKitBaseEdit::TextChangedAt(position);
}

void TKitCustomMemo::RepaintText() {
    if (rowRepaint_ > 0) {
        rowsPending_ = true;
        return;
    }
    update();
}

std::vector<TKitCustomMemo::TRowLook> TKitCustomMemo::RowLooks() {
    LayoutVisibleRows();
    // One entry for each row that fits, used or not. Rows that held text before and are empty now
    // then differ in the comparison and get repainted.
    std::vector<TRowLook> looks(static_cast<size_t>(RowCapacity()));
    const bool showSelection = SelLength() > 0 && !(SelectionHidden() && !hasFocus());
    for (int k = 0; k < visibleRows_ && k < int(looks.size()); ++k) looks[size_t(k)] = RowLookAt(k, showSelection);
    return looks;
}

TKitCustomMemo::TRowLook TKitCustomMemo::RowLookAt(int k, bool showSelection) const {
    TRowLook look;
    if (k < 0 || k >= visibleRows_) return look;
    const QString& t = TextRef();
    const int n = int(t.size());
    const int start = rowStarts_[size_t(k)];
    // The break is left out of the look, so adding one behind an unchanged row does not repaint
    // that row.
    int contentEnd = std::min(rowStarts_[size_t(k) + 1], n + 1);
    while (contentEnd > start && (t[contentEnd - 2] == kMemoLF || t[contentEnd - 2] == kMemoCR)) --contentEnd;
    look.shown = true;
    look.text = t.mid(start - 1, contentEnd - start);
    look.x = RowOrigin(start, contentEnd) - hOffset_;
    if (showSelection) {
        const int s = std::max(SelStart(), start), e = std::min(SelStart() + SelLength(), contentEnd);
        if (s < e) {
            // Offsets inside the row, counted from 1. An empty row inside the selection is marked
            // -1 instead, matching the narrow bar PaintRow draws for it. The conditions here have
            // to stay the same as in PaintRow, or a change of selection would leave old pixels.
            look.selFrom = s - start + 1;
            look.selTo = e - start + 1;
        } else if (contentEnd == start && start >= SelStart() && start < SelStart() + SelLength()) {
            look.selFrom = look.selTo = -1;
        }
    }
    return look;
}

// UpdateChangedRows and Paint both use this pad, so the area marked for repainting and the rows
// painted into it agree.
int TKitCustomMemo::RowPad(bool plain) const {
    // Text drawn from the glyph table reaches as far as its glyphs' ink; other text may reach
    // further (3D effects, another font standing in).
    return plain ? std::max(0, inkBeyondRow_) : 2 + std::max(Font3D()->LightDepth(), Font3D()->ShadowDepth());
}

QRect TKitCustomMemo::RowArea(int k, int pad) const {
    const int rh = TextHeight();
    const QRect area = TextArea().ToQRect();
    // As wide as the text area and taller than the row by pad on both sides. With the top at 4, a
    // row height of 18, k = 2 and pad 3, it starts at 37 and is 24 high.
    return QRect(area.left(), TextRect().Top + k * rh - pad, area.width(), rh + 2 * pad);
}

void TKitCustomMemo::UpdateChangedRows() {
    std::vector<TRowLook> looks = RowLooks();
    // The looks can be compared only if area, row height and number of rows are those of the last
    // record. With a margin handler everything is repainted, since the looks do not record what it
    // draws.
    const bool sameView = looked_ && lookedArea_ == TextArea() && lookedHeight_ == TextHeight() &&
                          looks.size() == lookedRows_.size() && !(OnMarginRowPaint && margin_->Width() > 0);
    if (!sameView) {
        update();
    } else {
        QRegion changed;
        const bool plain = PlainText();
        const int pad = RowPad(plain);
        for (size_t k = 0; k < looks.size(); ++k) {
            const TRowLook& was = lookedRows_[k];
            const TRowLook& now = looks[k];
            if (now == was) continue;
            QRect area = RowArea(int(k), pad);
            // Text added at a row's end, the rest as it was: drawn from the glyph table, the
            // glyphs before it keep their places, so only the new ones (and the last one before
            // them, with what reaches beyond their boxes) are repainted.
            if (plain && was.shown && now.shown && now.x == was.x && now.selFrom == was.selFrom &&
                now.selTo == was.selTo && now.text.size() > was.text.size() && now.text.startsWith(was.text) &&
                PlainDrawable(now.text)) {
                const int margin = overhang_;
                // Starts at the last old character, less the overhang. When "ab" becomes "abc"
                // with characters 10 wide, x at 0 and an overhang of 2, the strip runs from 8 to
                // 32.
                const int left = now.x + TextWidthOf(now.text, std::max<qsizetype>(0, was.text.size() - 1)) - margin;
                const int right = now.x + TextWidthOf(now.text, now.text.size()) + margin;
                area = area.intersected(QRect(left, area.top(), right - left, area.height()));
            }
            changed += area;
        }
        if (!changed.isEmpty()) update(changed);
    }
    // The new looks become the record at once, so a further change before the next paint is
    // compared with these and adds its own area.
    lookedRows_ = std::move(looks);
    lookedArea_ = TextArea();
    lookedHeight_ = TextHeight();
    looked_ = true;
}

void TKitCustomMemo::EndLinesChange() {
    if (rowRepaint_ > 0) --rowRepaint_;
    // Changes may be nested; the outermost end does the work. Bars come first, because showing or
    // hiding one alters the text area, and UpdateChangedRows then sees that the view is no longer
    // the same.
    if (rowRepaint_ > 0) return;
    if (barsPending_) {
        barsPending_ = false;
        UpdateBars();
    }
    if (rowsPending_) {
        rowsPending_ = false;
        UpdateChangedRows();
    }
}

void TKitCustomMemo::FaceChanged(QObject* sender) {
    // The end of a step of a change through the lines: its rows are repainted at the change's end.
    if (rowRepaint_ > 0 && sender == this) {
        rowsPending_ = true;
        return;
    }
    TKitBaseEdit::FaceChanged(sender);
}

void TKitCustomMemo::paintEvent(QPaintEvent* e) {
    // Kept for Paint, which needs the exact region and not just a rectangle. It is emptied
    // afterwards, and Paint takes an empty region as an order to paint everything.
    paintRegion_ = e->region();
    TKitBaseEdit::paintEvent(e);
    paintRegion_ = QRegion();
}

void TKitCustomMemo::AlignmentChanged() {
    // The alignment takes part in Wraps, so a change can switch wrapping on or off and the rows
    // have to be counted again.
    hOffset_ = hRange_ = 0;
    RecountRows();
}

void TKitCustomMemo::Loaded() {
    TKitBaseEdit::Loaded();
    hOffset_ = hRange_ = 0;
    RecountRows();
}

// ---- rectangles and bars

void TKitCustomMemo::AdjustTextArea(TRect& r) {
    // isHidden is asked rather than isVisible, because a bar in a window not yet shown is not
    // visible but will need its room. The bars are taken off first, so the margin lies inside
    // them.
    if (vBar_ && !vBar_->isHidden()) r.Right -= vBar_->width();
    if (hBar_ && !hBar_->isHidden()) r.Bottom -= hBar_->height();
    const int w = margin_->Width();
    marginRect_ = TRect{};
    if (w <= 0) return;
    if (margin_->Alignment() == TKitMarginAlignment::maLeft) {
        marginRect_ = Rect(r.Left, r.Top, r.Left + w, r.Bottom);
        r.Left += w;
    } else {
        marginRect_ = Rect(r.Right - w, r.Top, r.Right, r.Bottom);
        r.Right -= w;
    }
}

void TKitCustomMemo::UpdateTextRects() {
    // The bars are placed first, then the base class sets the rectangles, and only then is the new
    // text width known. The rows are recounted if it differs from the width they were counted for;
    // before the first measuring nothing is counted.
    PlaceBars();
    TKitBaseEdit::UpdateTextRects();
    if (lineHeight_ >= 0 && countedWidth_ != TextWidth()) RecountRows();
}

void TKitCustomMemo::PlaceBars() {
    const TRect inner = GetInnerRect();
    const bool vShown = vBar_ && !vBar_->isHidden(), hShown = hBar_ && !hBar_->isHidden();
    // Each bar gives up 16 pixels when the other is shown, which leaves the corner between them
    // free.
    if (vBar_) vBar_->setGeometry(inner.Right - kBarSize, inner.Top, kBarSize, inner.Height() - (hShown ? kBarSize : 0));
    if (hBar_) hBar_->setGeometry(inner.Left, inner.Bottom - kBarSize, inner.Width() - (vShown ? kBarSize : 0), kBarSize);
}

void TKitCustomMemo::SetScrollBars(TKitMemoScrollBarKind kind) {
    using K = TKitMemoScrollBarKind;
    scrollBars_ = kind;
    const bool wantV = kind == K::skVertical || kind == K::skBoth || kind == K::skAuto;
    const bool wantH = kind == K::skHorizontal || kind == K::skBoth || kind == K::skAuto;
    auto make = [this](bool vertical) {
        auto* bar = new TKitScrollBar(this);
        (vertical ? vertSettings_ : horizSettings_)->ApplyTo(bar);
        bar->SetKind(vertical ? TKitScrollBarKind::skVertical : TKitScrollBarKind::skHorizontal);
        bar->Bevel()->SetStandardStyle(TKitBorderStyle::lsNone);
        if (vertical) bar->SetThumbMode(TKitThumbMode::tmAuto);
        bar->SetScrollTabStop(false);
        bar->SetCtlXP(CtlXP());
        bar->OnScroll = [this, vertical](QObject*, TKitScrollCode code, int&) {
            if (vertical) VertScroll(code);
            else HorizScroll(code);
        };
        bar->show();
        return bar;
    };
    // Creating, deleting and showing bars can lead back into UpdateBars, which has to stay out
    // until both pointers are settled.
    inBars_ = true;
    if (!wantV && vBar_) {
        delete vBar_;
        vBar_ = nullptr;
    }
    if (!wantH && hBar_) {
        delete hBar_;
        hBar_ = nullptr;
    }
    if (wantV && !vBar_) vBar_ = make(true);
    if (wantH && !hBar_) hBar_ = make(false);
    // In automatic mode UpdateBars decides about showing; for the other kinds a bar it had hidden
    // earlier is brought back.
    if (kind != K::skAuto) {
        if (vBar_) vBar_->show();
        if (hBar_) hBar_->show();
    }
    inBars_ = false;
    UpdateBars();
    UpdateTextRects();
    update();
}

void TKitCustomMemo::UpdateBars() {
    // Stops calls that come back while the bars are being set. The flag is dropped again before
    // UpdateTextRects, since a changed width needs a fresh count and fresh ranges.
    if (inBars_) return;
    inBars_ = true;
    const int capacity = RowCapacity();
    // A bar is laid out and repainted only when its range or position changes.
    auto set = [this](TKitScrollBar* bar, int min, int max, int position) {
        // During a change through the lines the bar keeps its old values; EndLinesChange calls
        // again once, with the final ones.
        if (rowRepaint_ > 0) {
            barsPending_ = true;
            return;
        }
        // A thumb the user holds stays where the user holds it (its release picks the top row),
        // and one held at the end of its track stays there while the text grows.
        if (bar->Dragging()) position = bar->Position() >= bar->Max() ? max : bar->Position();
        if (bar->Min() != min) bar->SetMin(min);
        if (bar->Max() != max) bar->SetMax(max);
        if (bar->Position() != position) bar->SetPosition(position);
    };
    if (vBar_) {
        set(vBar_, 1, std::max(1, rowCount_ - TextRect().Height() / TextHeight() + 2), topRow_);
        vBar_->SetLargeChange(std::max(1, capacity - 2));
    }
    if (hBar_) {
        set(hBar_, 0, hRange_, hOffset_);
        // Equality means the bar is in the wrong state: it should be enabled exactly when the text
        // does not wrap.
        if (hBar_->isEnabled() == Wraps()) hBar_->setEnabled(!Wraps());
    }
    bool moved = false;
    if (scrollBars_ == TKitMemoScrollBarKind::skAuto) {
        // There are rowCount_ + 1 rows, so the bar appears when one more than fits exists, or
        // while the view is scrolled away from the top.
        const bool vShow = topRow_ != 1 || rowCount_ + 1 > capacity;
        const bool hShow = hRange_ != 0 && !Wraps();
        // Hidden while it should show, or the reverse. Only such a switch changes the text area
        // and calls for new rectangles.
        if (vBar_ && vBar_->isHidden() == vShow) {
            vBar_->setVisible(vShow);
            moved = true;
        }
        if (hBar_ && hBar_->isHidden() == hShow) {
            hBar_->setVisible(hShow);
            moved = true;
        }
    }
    inBars_ = false;
    if (moved) UpdateTextRects();
}

void TKitCustomMemo::VertScroll(TKitScrollCode code) {
    const int capacity = RowCapacity();
    switch (code) {
        // The sign is what counts: scLineUp and scPageUp move the view toward the end of the text,
        // the Down codes toward its start.
        case scLineUp: ScrollRows(1); break;
        case scLineDown: ScrollRows(-1); break;
        case scPageUp: ScrollRows(std::max(1, capacity - 2)); break;
        case scPageDown: ScrollRows(-std::max(1, capacity - 1)); break;
        // ScrollRows takes a distance, so the bar's position is turned into the difference from
        // the present top row.
        case scPosition: ScrollRows(vBar_->Position() - topRow_); break;
        default: break;
    }
}

void TKitCustomMemo::HorizScroll(TKitScrollCode code) {
    if (code == scEndScroll || !hBar_) return;
    // The flag set below keeps UpdateCaretPos from scrolling back to a caret that this move pushed
    // out of view.
    hOffset_ = std::clamp(hBar_->Position(), 0, hRange_);
    const bool saved = scrollingByBar_;
    scrollingByBar_ = true;
    UpdateCaretPos();
    scrollingByBar_ = saved;
    update();
}

// ---- keys, mouse, wheel

bool TKitCustomMemo::focusNextPrevChild(bool next) {
    // Returning false tells Qt not to move the focus, so the Tab key arrives as an ordinary key
    // press.
    if (wantTabs_) return false;
    return TKitBaseEdit::focusNextPrevChild(next);
}

bool TKitCustomMemo::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    // The view may have been scrolled away from the caret. The cases below compare the caret's row
    // with topRow_, so it is brought back first.
    CaretIntoView();
    const int n = TextLength();
    const int caret = CaretPos();
    auto rowOf = [this](int pos, int& row) { return RowStartOf(pos, &row); };
    switch (key) {
        case Qt::Key_Backspace:
            // The character to be removed ends the row above the view; scrolling first keeps the
            // joined row visible.
            if (SelLength() == 0 && caret == topChar_ && topRow_ > 1) ScrollRows(-1);
            break;
        case Qt::Key_Tab:
            if (wantTabs_ && !ReadOnly()) {
                ReplaceSelection(QString(kMemoTab));
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With TabOnEnter set, a plain Return goes to the base class and Ctrl+Return makes the
            // break. A read-only memo still consumes the key but inserts nothing.
            if (!(TabOnEnter() && !ctrl)) {
                if (!ReadOnly()) ReplaceSelection(QStringLiteral("\r\n"));
                return true;
            }
            break;
        case Qt::Key_Up: {
            int row = 1;
            const int start = rowOf(caret, row);
            if (row == 1) return true;
            // Columns are counted in characters, not pixels, and ColumnPos limits them to the
            // length of the target row.
            const int previous = RowStartBefore(start);
            if (row == topRow_) ScrollRows(-1);
            SetCaretPos(ColumnPos(previous, caret - start));
            return true;
        }
        case Qt::Key_Down: {
            if (caret == n + 1) return true;
            int row = 1;
            const int start = rowOf(caret, row);
            if (row >= rowCount_ + 1) {
                SetCaretPos(n + 1);
                return true;
            }
            const int next = RowEnd(start);
            // Scrolled by one row before the caret moves. Left to CaretIntoView, the new row would
            // jump to the top of the view.
            if (row >= topRow_ + RowCapacity() - 1) ScrollRows(1);
            SetCaretPos(ColumnPos(next, caret - start));
            return true;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            int row = 1;
            const int start = rowOf(caret, row);
            // The caret keeps its row on the screen while the text moves under it.
            // LayoutVisibleRows has to run after the scroll, as rowStarts_ still describes the old
            // view.
            const int screenRow = std::max(0, row - topRow_);
            const int amount = std::max(1, RowCapacity() - 2);
            ScrollRows(key == Qt::Key_PageDown ? amount : -amount);
            LayoutVisibleRows();
            if (visibleRows_ > 0) {
                const int k = std::min(screenRow, visibleRows_ - 1);
                SetCaretPos(ColumnPos(rowStarts_[size_t(k)], caret - start));
            }
            return true;
        }
        case Qt::Key_End:
            if (ctrl) {
                SetCaretPos(n + 1);
                return true;
            }
            break;
        case Qt::Key_Left:
            if (caret == topChar_ && topRow_ > 1) ScrollRows(-1);
            break;
        case Qt::Key_Right:
            LayoutVisibleRows();
            // The next step would reach the row after the view, so one more row is brought in
            // before the base class moves the caret.
            if (caret <= n && visibleRows_ > 0 && caret + 1 >= rowStarts_.back() && rowStarts_.back() <= n) ScrollRows(1);
            break;
        default: break;
    }
    return TKitBaseEdit::KeyDown(key, modifiers);
}

int TKitCustomMemo::PositionFromPoint(QPoint point) {
    LayoutVisibleRows();
    const TRect& r = TextRect();
    const QString& t = TextRef();
    const int n = int(t.size());
    // Not a pure query: a point above or below the text scrolls by one row, so repeated calls
    // while the mouse is held outside keep the text moving.
    if (point.y() < r.Top) {
        ScrollRows(-1);
        return topChar_;
    }
    if (point.y() >= r.Bottom - 3) {
        ScrollRows(1);
        LayoutVisibleRows();
        return rowStarts_.back();
    }
    if (visibleRows_ == 0) return 1;
    const int k = std::min({(point.y() - r.Top) / TextHeight(), visibleRows_ - 1, rowCount_});
    const int s = rowStarts_[size_t(k)], e = rowStarts_[size_t(k) + 1];
    const int x = point.x() + hOffset_ - RowOrigin(s, e);
    int w = 0;
    int p = s;
    for (; p < e && p <= n; ++p) {
        const QChar c = t[p - 1];
        // A point to the right of a line lands in front of its break.
        if (c == kMemoCR || c == kMemoLF) return p;
        const int cw = c == kMemoTab ? tabWidth_ - w % tabWidth_ : CharWidth(c);
        // The nearer edge wins: for a character 10 wide, an x of 4 gives the place before it and 5
        // the place behind it.
        if (x < w + cw / 2) return p;
        w += cw;
    }
    if (p > n) return n + 1;
    // Past the right end of a wrapped row, p is the start of the next row; under the last visible
    // row that one has to be scrolled into view.
    if (k == visibleRows_ - 1) ScrollRows(1);
    return p;
}

void TKitCustomMemo::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    // One row for each wheel event, whatever the size of the delta.
    if (delta < 0) ScrollRows(1);
    else if (delta > 0) ScrollRows(-1);
    e->accept();
}

void TKitCustomMemo::changeEvent(QEvent* e) {
    TKitBaseEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The order matters: widths first, then the rows that wrap by them, then the caret that
        // stands in those rows.
        Measure();
        RecountRows();
        UpdateCaretPos();
        update();
    }
}

// ---- painting

void TKitCustomMemo::PaintTextBackground(QPainter& p) { KitFillRect(p, TextArea(), GetFaceColor()); }

void TKitCustomMemo::PaintMargin(QPainter& p) {
    if (margin_->Width() <= 0 || marginRect_.IsEmpty()) return;
    const TRect& m = marginRect_;
    if (margin_->FillObject()->Style() != TKitFillStyle::sfNone) margin_->FillObject()->FillArea(p, m, QPoint(0, 0), GetFaceColor());
    else KitFillRect(p, m, GetFaceColor());
    // The two edge lines stand on the side facing the text: the left edge of a right margin, the
    // right edge of a left one.
    if (margin_->Alignment() == TKitMarginAlignment::maRight) {
        KitLine(p, m.Left, m.Top, m.Left, m.Bottom, 0x808080);
        KitLine(p, m.Left + 1, m.Top, m.Left + 1, m.Bottom, clWhite);
    } else {
        KitLine(p, m.Right - 2, m.Top, m.Right - 2, m.Bottom, clWhite);
        KitLine(p, m.Right - 1, m.Top, m.Right - 1, m.Bottom, 0x808080);
    }
}

void TKitCustomMemo::PaintRow(QPainter& p, int start, int end, int y) {
    const QString& t = TextRef();
    const int n = int(t.size());
    int contentEnd = std::min(end, n + 1);
    while (contentEnd > start && (t[contentEnd - 2] == kMemoLF || t[contentEnd - 2] == kMemoCR)) --contentEnd;
    const int lh = lineHeight_;
    const int origin = RowOrigin(start, contentEnd) - hOffset_;
    const bool showSelection = SelLength() > 0 && !(SelectionHidden() && !hasFocus());
    TRect selection;
    if (showSelection) {
        const int s = std::max(SelStart(), start), e = std::min(SelStart() + SelLength(), contentEnd);
        // The selection is filled behind the text using the same WidthOf measures as the caret. An
        // empty row inside the selection shows a bar 3 pixels wide.
        if (s < e) {
            selection = Rect(origin + WidthOf(start, s), y, origin + WidthOf(start, e), y + lh);
            KitFillRect(p, selection, HighlightBack());
        } else if (contentEnd == start && start >= SelStart() && start < SelStart() + SelLength()) {
            KitFillRect(p, Rect(origin, y, origin + 3, y + lh), HighlightBack());
        }
    }
    const unsigned flags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    const unsigned state = isEnabled() ? kcEnabled : 0u;
    const bool plain = plain_;
    auto drawText = [&](TColor color) {
        int runStart = start;
        // Tabs split the row into runs. Each run starts at its own WidthOf distance, so tab stops
        // match those of the caret, and a run the glyph table cannot draw falls back to
        // KitDrawCaption alone.
        auto flush = [&](int runEnd) {
            if (runEnd <= runStart) return;
            if (plain && DrawPlainRun(p, runStart, runEnd, origin + WidthOf(start, runStart), y, color)) return;
            QString run = t.mid(runStart - 1, runEnd - runStart);
            run.removeIf([](QChar c) { return c.unicode() < 32; });
            const int x = origin + WidthOf(start, runStart);
            KitDrawCaption(p, run, Font3D(), nullptr, state, flags, Rect(x, y, x + WidthOf(runStart, runEnd) + 8, y + lh), color);
        };
        for (int q = start; q < contentEnd; ++q) {
            if (t[q - 1] == kMemoTab) {
                flush(q);
                runStart = q + 1;
            }
        }
        flush(contentEnd);
    };
    drawText(isEnabled() ? fontColor_ : clGrayText);
    if (!selection.IsEmpty()) {
        // The row is drawn a second time in the highlight colour, clipped to the selection, so a
        // glyph crossing the edge changes colour exactly there.
        p.save();
        p.setClipRect(selection.ToQRect(), Qt::IntersectClip);
        drawText(HighlightText());
        p.restore();
    }
    if (OnMarginRowPaint && margin_->Width() > 0) {
        p.save();
        // The clip set in Paint covers the text area, and the margin lies outside it. The handler
        // gets the row's first position and its length without the break.
        p.setClipping(false);
        OnMarginRowPaint(this, p, Rect(marginRect_.Left + 2, y, marginRect_.Right - 1, y + TextHeight()), start,
                         contentEnd - start);
        p.restore();
    }
}

// Tells whether text can be drawn straight from the glyph table. Decorations, extra spacing,
// capitalization, tracing and 3D styles need the text drawing, so one of them is enough to say no.
bool TKitCustomMemo::PlainText() const {
    const TKit3DCaption* caption = Font3D();
    if (!isEnabled() || caption == nullptr || caption->Style() != TKitThreeDStyle::tdNone || caption->Tracing() != 0 ||
        dynamic_cast<const TKitFxCaption*>(caption) != nullptr)
        return false;
    const QFont& f = font();
    return !f.underline() && !f.strikeOut() && !f.overline() && f.letterSpacing() == 0 && f.wordSpacing() == 0 &&
           f.capitalization() == QFont::MixedCase && !(f.styleStrategy() & QFont::NoAntialias);
}

bool TKitCustomMemo::GlyphOf(QChar c, quint32& glyph) const {
    if (c.unicode() < 256) {
        glyph = glyphs_[c.unicode()];
    } else {
        const auto known = wideGlyphs_.find(c.unicode());
        if (known != wideGlyphs_.end()) {
            glyph = known->second;
        } else {
            glyph = 0;
            int count = 1;
            if (!c.isSurrogate() && raw_.isValid()) raw_.glyphIndexesForChars(&c, 1, &glyph, &count);
            // Only a glyph whose ink stays within what the table's glyphs reach: the rows
            // repainted around a change were measured by those.
            if (count != 1 || glyph == 0) {
                glyph = 0;
            } else {
                const QRectF ink = raw_.boundingRect(glyph);
                const int width = CharWidth(c);
                if (!ink.isEmpty() && (std::ceil(std::max(-ink.left(), ink.right() - width)) + 1 > overhang_ ||
                                       std::ceil(std::max(-ink.top() - ascent_, ink.bottom() - (lineHeight_ - ascent_))) + 1 >
                                           inkBeyondRow_))
                    glyph = 0;
            }
            // Refusals are stored too, as 0, so an unsuitable character is looked up once until
            // Measure clears the map.
            wideGlyphs_.emplace(c.unicode(), glyph);
        }
    }
    return glyph != 0;
}

bool TKitCustomMemo::PlainDrawable(const QString& text) const {
    for (const QChar c : text) {
        if (c.unicode() < 32) continue;
        // The same characters are skipped and refused as in DrawPlainRun; the narrow repaint in
        // UpdateChangedRows depends on both giving the same answer.
        if (c.unicode() == 0xAD || c.unicode() == 0xA0) return false;
        quint32 glyph = 0;
        if (!GlyphOf(c, glyph)) return false;
    }
    return true;
}

bool TKitCustomMemo::DrawPlainRun(QPainter& p, int from, int to, int x, int y, TColor color) {
    // The font's own glyphs at the memo's character widths, the same widths its caret, selection
    // and wrapping go by: nothing is shaped. A character the font lacks (another font would stand
    // in) or one that is no glyph of its own leaves the run to the text drawing.
    if (!raw_.isValid()) return false;
    const QString& t = TextRef();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(to - from);
    positions.reserve(to - from);
    int at = 0;
    for (int q = from; q < to; ++q) {
        const QChar c = t[q - 1];
        if (c.unicode() < 32) continue;
        if (c.unicode() == 0xAD || c.unicode() == 0xA0) return false;  // soft hyphen, no-break space
        quint32 glyph = 0;
        // Checked before the range test below, so a partial repaint refuses the same runs as a
        // full one and the row does not change its look halfway.
        if (!GlyphOf(c, glyph)) return false;
        const int w = CharWidth(c);
        // A repaint of a part of the row draws the glyphs that may reach into it.
        if (x + at + w + overhang_ >= paintLeft_ && x + at - overhang_ <= paintRight_) {
            glyphs.push_back(glyph);
            positions.push_back(QPointF(at, 0));
        }
        // Advances for glyphs left out as well, since the following positions depend on it.
        at += w;
    }
    // Nothing lies in the repainted part, but the run counts as drawn, so the caller does not fall
    // back to the text drawing.
    if (glyphs.isEmpty()) return true;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.setPen(KitColor(color));
    p.drawGlyphRun(QPointF(x, y + ascent_), run);
    return true;
}

void TKitCustomMemo::Paint(QPainter& p) {
    EnsureMeasured();
    const QRect area = TextArea().ToQRect();
    const QRect bounds = paintRegion_.boundingRect();
    // A repaint of some rows paints those rows (and what reaches into them) only; what was painted
    // is the look the next change through the lines is compared with.
    // (QRegion::contains(QRect) only tells whether they overlap.)
    const bool whole = paintRegion_.isEmpty() || (bounds.contains(area) && QRegion(area).subtracted(paintRegion_).isEmpty());
    // Inside the text area the text's background covers everything the frame would paint.
    if (!whole && area.contains(bounds) && !Designing() && !SizeGrip()) PaintTextBackground(p);
    else TKitBaseEdit::Paint(p);
    PaintMargin(p);
    LayoutVisibleRows();
    const TRect& r = TextRect();
    const int rh = TextHeight();
    p.save();
    p.setFont(font());
    p.setClipRect(area, Qt::IntersectClip);
    // Limits wide enough to let the glyphs of a row through; a partial repaint narrows them to its
    // bounds.
    paintLeft_ = INT_MIN / 2;
    paintRight_ = INT_MAX / 2;
    if (!whole) {
        paintLeft_ = bounds.left();
        paintRight_ = bounds.right();
    }
    plain_ = PlainText();
    const int pad = RowPad(plain_);
    const bool sameView = looked_ && lookedArea_ == TextArea() && lookedHeight_ == TextHeight() &&
                          lookedRows_.size() == size_t(RowCapacity());
    const bool showSelection = SelLength() > 0 && !(SelectionHidden() && !hasFocus());
    int y = r.Top;
    for (int k = 0; k < visibleRows_; ++k) {
        if (whole || paintRegion_.intersects(RowArea(k, pad))) PaintRow(p, rowStarts_[size_t(k)], rowStarts_[size_t(k) + 1], y);
        y += rh;
    }
    if (!whole && sameView) {
        // Only rows touched by this repaint get a new look; the others still show what was
        // recorded. After a partial repaint of a changed view the record stays as it is, and the
        // next comparison finds the difference.
        for (size_t k = 0; k < lookedRows_.size(); ++k)
            if (paintRegion_.intersects(RowArea(int(k), pad))) lookedRows_[k] = RowLookAt(int(k), showSelection);
    } else if (whole) {
        lookedRows_ = RowLooks();
        lookedArea_ = TextArea();
        lookedHeight_ = TextHeight();
        looked_ = true;
    }
    if (lined_) {
        const int pw = std::max(1, lineStyle_.width());
        p.setPen(lineStyle_);
        // The rule lies in the extra height TextHeight adds, at the bottom of each row: with the
        // top at 0, a row height of 19 and a pen of 1 the first is at 18. The rules go on below
        // the last text row to the end of the area.
        for (int ly = r.Top + rh - (pw / 2 + 1); ly < TextArea().Bottom; ly += rh) p.drawLine(1, ly, r.Right - 1, ly);
    }
    p.restore();
    // Painted last and after restore, so the caret lies over text and rules and is free of the
    // text's clip.
    if (hasFocus()) Caret()->Paint(p);
}

// ---- the edit-control answers

int TKitCustomMemo::LineIndex(int n) const {
    // A negative n asks for the caret's row. Results count from 0, unlike positions elsewhere: in
    // "ab\r\ncd", row 1 starts at 4. A row beyond the text gives -1.
    if (n < 0) {
        int row = 1;
        return RowStartOf(CaretPos(), &row) - 1;
    }
    const int length = TextLength();
    int p = 1;
    for (int k = 0; k < n; ++k) {
        const int e = RowEnd(p);
        if (e == p || e > length + 1) return -1;
        if (e == length + 1 && (length == 0 || TextRef()[length - 1] != kMemoLF)) return -1;
        p = e;
    }
    return p - 1;
}

int TKitCustomMemo::LineFromChar(int n) const {
    const int pos = n < 0 ? SelStart() : n + 1;
    int p = 1, row = 0;
    const int length = TextLength();
    for (;;) {
        const int e = RowEnd(p);
        // The same end test as in RowStartOf, here from the start of the text and with rows
        // counted from 0. An index beyond the text ends in the last row.
        if (pos < e || e == p || (e == length + 1 && (length == 0 || TextRef()[length - 1] != kMemoLF))) return row;
        p = e;
        ++row;
    }
}

int TKitCustomMemo::LineLength(int n) const {
    if (n == -1) return 0;
    int row = 1;
    const int start = RowStartOf(CaretPos(), &row);
    return ColumnPos(start, TextLength() + 1) - start;
}

QString TKitCustomMemo::GetLine(int n) const {
    const int index = LineIndex(n);
    if (index < 0) return QString();
    const int start = index + 1;
    // The oversized column makes ColumnPos return the end of the row's content, so the line break
    // is not part of the result.
    return TextRef().mid(start - 1, ColumnPos(start, TextLength() + 1) - start);
}

QPoint TKitCustomMemo::PosFromChar(int n) const {
    const int pos = n + 1;
    int row = 1;
    const int start = RowStartOf(pos, &row);
    const int x = TextRect().Left + WidthOf(start, pos + 1) - hOffset_;
    const int y = TextRect().Top + TextHeight() * (row - topRow_);
    return QPoint(x, y);
}

void TKitCustomMemo::Scroll(int code) {
    switch (code) {
        case 0: ScrollRows(-1); break;
        case 1: ScrollRows(1); break;
        // Codes 2 and 3 move five rows, whatever the height of the memo; other codes do nothing.
        case 2: ScrollRows(-5); break;
        case 3: ScrollRows(5); break;
        default: break;
    }
}

int TKitCustomMemo::LineScroll(int rows, int chars) {
    if (rows != 0) ScrollRows(rows);
    if (chars != 0) {
        int row = 1;
        const int start = RowStartOf(CaretPos(), &row);
        // Horizontally the caret moves, not the view, and it is held inside its own row. The
        // result is 1 even if nothing moved.
        const int last = ColumnPos(start, TextLength() + 1);
        SetCaretPos(std::clamp(CaretPos() + chars, start, last));
    }
    return 1;
}

}  // namespace nemrix
