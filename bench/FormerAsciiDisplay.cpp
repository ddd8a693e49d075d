// The former ASCII display (see the header): its element and line view as they were.
#include "FormerAsciiDisplay.h"

#include "frontpanel/elements/ui/FP_ASCII_Display.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <array>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/model/TextShape.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/ui/GlyphText.h"
#include "platform/Fonts.h"
#include "platform/ui/SystemBeep.h"
#include "uikit/KitColors.h"

namespace nemrix::former {


namespace {

constexpr int kHotkeyCount = 5;
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13, kClear = 18;

}  // namespace

TFormerAsciiDisplay::TFormerAsciiDisplay() {
    SetBevelInner(bvLowered);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetBevelWidth(3);
    view_ = new TFormerLinesView(*this);
    SetHintergrundFarbe(0x09EAB7);
    resize(160, 64);
    Hint = "ASCII-Display";
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    AlignView();
}

void TFormerAsciiDisplay::AlignView() { view_->setGeometry(InsideRect()); }

void TFormerAsciiDisplay::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignView();
}

// =============================================================================== text

void TFormerAsciiDisplay::LinesChangedFrom(std::size_t line) {
    viewDirtyFrom_ = std::min(viewDirtyFrom_, line);
    MarkChanged(QRect());
}

void TFormerAsciiDisplay::PutChar(uint8_t code) {
    TakeStepBytes();
    PutByte(code);
}

void TFormerAsciiDisplay::ApplyStepValue(TStepMark&) { TakeStepBytes(); }

void TFormerAsciiDisplay::TakeStepBytes() const {
    if (stepBytes_.Value().Count == 0) return;
    auto* self = const_cast<TFormerAsciiDisplay*>(this);
    TAsciiStepBytes& bytes = self->stepBytes_.Edit();
    const int n = std::clamp(bytes.Count, 0, TAsciiStepBytes::kCapacity);
    bytes.Count = 0;
    self->stepBytes_.Unqueue();
    for (int i = 0; i < n; ++i) self->PutByte(bytes.Bytes[i]);
}

void TFormerAsciiDisplay::PutByte(uint8_t code) {
    if (lines_.empty()) {
        lines_.emplace_back();
        LinesChangedFrom(0);
    }
    std::string& line = lines_.back();
    switch (code) {
        case kBell: platform::SystemBeep(); return;
        case kBackspace:
            if (line.empty()) return;
            line.pop_back();
            break;
        case kLineFeed: return;
        case kReturn:
            lines_.emplace_back();
            LinesChangedFrom(lines_.size() - 1);
            if (lines_.size() > kMaxLines) {
                lines_.erase(lines_.begin());
                ++dropped_;
                ++viewDropped_;
                if (viewDirtyFrom_ != std::string::npos && viewDirtyFrom_ > 0) --viewDirtyFrom_;
            }
            return;
        case kClear:
            ClearLines();
            return;
        default: line.push_back(static_cast<char>(code)); break;
    }
    LinesChangedFrom(lines_.size() - 1);
}

void TFormerAsciiDisplay::ClearText() {
    TakeStepBytes();
    ClearLines();
}

void TFormerAsciiDisplay::ClearLines() {
    // A display with a line (even an empty one) was written to since it was last cleared.
    if (lines_.empty()) return;
    dropped_ += static_cast<long long>(lines_.size());
    lines_.clear();
    viewCleared_ = true;
    viewDropped_ = 0;
    viewDirtyFrom_ = 0;
    MarkChanged(QRect());
}

void TFormerAsciiDisplay::RefreshChanged(const QRect&) {
    // The field repaints the rows it changed itself.
    const bool cleared = viewCleared_;
    const std::size_t dropped = viewDropped_, from = viewDirtyFrom_;
    viewCleared_ = false;
    viewDropped_ = 0;
    viewDirtyFrom_ = std::string::npos;
    if (cleared || dropped > 0 || from != std::string::npos) view_->TextChanged(from, dropped, cleared);
}

void TFormerAsciiDisplay::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TFormerAsciiDisplay::SetFontColor(int32_t colour) {
    if (fontColor_ == colour) return;
    fontColor_ = colour;
    view_->LookChanged();
}

void TFormerAsciiDisplay::SetFieldColor(int32_t colour) {
    if (fieldColor_ == colour) return;
    fieldColor_ = colour;
    view_->LookChanged();
}

void TFormerAsciiDisplay::ApplyFont() {
    textFont_ = TextFieldFont(FontName, FontHeight, FontStyle);
    view_->setFont(textFont_);
    view_->LookChanged();
}

void TFormerAsciiDisplay::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    if (view_ != nullptr) SetFieldColor(colour);
}

void TFormerAsciiDisplay::PaintToBitmap(QImage& bitmap) {
    RefreshChanged(rect());
    PaintWithChildren(*this, bitmap);
}

// =============================================================================== text field

namespace {

// The gap between the field's edge and the text.
constexpr int kTextMargin = 4;

}  // namespace

// What the field knows of each byte's character per font, kept once for every field in that font
// (a page of a thousand displays reads one table): how far its ink may reach beyond its row's
// box, and, for characters appended to a line of one row, its glyph and where the glyph that
// follows it lies.
struct TFormerLinesView::TInkTable {
    static constexpr int32_t kUnknown = INT32_MIN, kNotPlain = INT32_MIN + 1;
    QFont Font;
    unsigned Generation = 0;  // of the font database it was made in
    int Ascent = 0, Descent = 0;  // whole pixels
    std::array<uint8_t, 256> Beyond{};  // 255: not measured yet
    // The ink's rows and columns from the baseline's left end (measured with Beyond; top >
    // bottom: none).
    std::array<int, 256> InkTop{}, InkBottom{}, InkLeft{}, InkRight{};
    TGlyphText Glyphs;
    // The font lays its glyphs out without decoration or spacing of its own.
    bool Plain = false;
    QRawFont Raw;  // of the glyphs laid out
    struct TChar {
        int32_t Glyph = kUnknown;  // kNotPlain: laid out otherwise than as one glyph of Raw
        int32_t Advance = 0;       // 1/64 pixel
        int32_t Width = 0;         // of the row it makes alone (ink beyond the advance included)
    };
    std::array<TChar, 256> Chars{};
    // Key (a, b, c), a = 256 for none: where c's glyph lies right of b's when c follows a and b.
    std::unordered_map<uint32_t, int32_t> Steps;

    TInkTable(const QFont& font, unsigned generation) : Font(font), Generation(generation) {
        const QFontMetricsF metrics(font);
        Ascent = static_cast<int>(std::floor(metrics.ascent()));
        Descent = static_cast<int>(std::floor(metrics.descent()));
        Beyond.fill(255);
        Plain = !font.underline() && !font.strikeOut() && !font.overline() && font.letterSpacing() == 0 &&
                font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase &&
                font.stretch() == QFont::AnyStretch;
    }

    int Of(uint8_t byte) {
        uint8_t& known = Beyond[byte];
        if (known == 255) {
            // Measured as drawn alone; beyond Latin-1 and in fonts with decorations any extent.
            const QString text = FromCp1252(std::string(1, static_cast<char>(byte)));
            const QRect ink = text.size() == 1 ? Glyphs.Extent(text[0], Font) : QRect(0, -1 << 20, 1, 2 << 20);
            const int beyond = ink.isNull() ? 0 : std::max({0, -ink.top() - Ascent, ink.bottom() + 1 - Descent});
            known = static_cast<uint8_t>(std::min(beyond, 254));
            InkTop[byte] = ink.isNull() ? 1 : std::max(ink.top(), -(1 << 20));
            InkBottom[byte] = ink.isNull() ? 0 : std::min(ink.bottom(), 1 << 20);
            InkLeft[byte] = std::max(ink.left(), -(1 << 20));
            InkRight[byte] = std::min(ink.right(), 1 << 20);
        }
        return known;
    }

    static int32_t Fixed(qreal x) { return static_cast<int32_t>(std::lround(x * 64)); }

    // The bytes laid out alone on one row as the field lays them out: the x of their glyphs (1/64
    // pixel), each byte one glyph of Raw, all on one baseline; false when they are laid out
    // otherwise.
    bool Shape(const std::string& bytes, std::array<int32_t, 3>& x, QTextLine* rowOut = nullptr,
               QTextLayout* layoutOut = nullptr) {
        QTextLayout own;
        QTextLayout& layout = layoutOut != nullptr ? *layoutOut : own;
        layout.setText(FromCp1252(bytes));
        layout.setFont(Font);
        layout.beginLayout();
        QTextLine row = layout.createLine();
        row.setLineWidth(1 << 20);
        layout.endLayout();
        if (rowOut != nullptr) *rowOut = row;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1) return false;
        const QList<quint32> glyphs = runs[0].glyphIndexes();
        const QList<QPointF> at = runs[0].positions();
        if (glyphs.size() != static_cast<qsizetype>(bytes.size()) || at.size() != glyphs.size()) return false;
        if (!Raw.isValid()) Raw = runs[0].rawFont();
        if (runs[0].rawFont() != Raw) return false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const TChar& known = Chars[static_cast<uint8_t>(bytes[i])];
            // The glyph alone (when it is known) and the baseline of the first.
            const quint32 glyph = glyphs[qsizetype(i)];
            if (glyph == 0 || (known.Glyph >= 0 && glyph != quint32(known.Glyph))) return false;
            if (at[qsizetype(i)].y() != at[0].y()) return false;
            x[i] = Fixed(at[qsizetype(i)].x());
        }
        return true;
    }

    const TChar& Char(uint8_t byte) {
        TChar& known = Chars[byte];
        if (known.Glyph == kUnknown) {
            known.Glyph = kNotPlain;
            const QChar character = FromCp1252(std::string(1, static_cast<char>(byte)))[0];
            std::array<int32_t, 3> x{};
            QTextLayout layout;
            QTextLine row;
            // A soft hyphen shows only where a row ends; tabs and controls lay out otherwise.
            if (Plain && character.isPrint() && character != QChar::SoftHyphen &&
                Shape(std::string(1, static_cast<char>(byte)), x, &row, &layout)) {
                known.Glyph = static_cast<int32_t>(layout.glyphRuns()[0].glyphIndexes()[0]);
                known.Advance = Fixed(row.cursorToX(1));
                known.Width = Fixed(row.naturalTextWidth());
            }
        }
        return known;
    }

    // Where the glyph of c lies right of b's in a row that ends in a, b (a < 0: b starts it) when
    // c follows: as laid out with the two before it, and only when c leaves the glyphs of a and b
    // and where b lies after a as they were; kNotPlain otherwise.
    int32_t Step(int a, uint8_t b, uint8_t c) {
        const uint32_t key = (static_cast<uint32_t>(a < 0 ? 256 : a) << 16) | (uint32_t{b} << 8) | c;
        const auto found = Steps.find(key);
        if (found != Steps.end()) return found->second;
        int32_t step = kNotPlain;
        if ((a < 0 || Char(static_cast<uint8_t>(a)).Glyph >= 0) && Char(b).Glyph >= 0 && Char(c).Glyph >= 0) {
            std::array<int32_t, 3> x{};
            std::string bytes;
            if (a >= 0) bytes.push_back(static_cast<char>(a));
            bytes.push_back(static_cast<char>(b));
            bytes.push_back(static_cast<char>(c));
            if (Shape(bytes, x)) {
                const int32_t before = a < 0 ? 0 : Step(-1, static_cast<uint8_t>(a), b);
                const std::size_t at = a < 0 ? 0 : 1;
                if (a < 0 || (before != kNotPlain && x[1] - x[0] == before)) step = x[at + 1] - x[at];
            }
        }
        Steps.emplace(key, step);
        return step;
    }
};

struct TFormerLinesView::TLaidOut {
    std::string Bytes;
    int Width = 0;
    int Height = 0;
    // How far its ink may reach above and below its box; -1: not known yet.
    int Above = -1, Below = -1;
    QTextLayout Layout;
    // Characters appended to a line of one row without laying it out again: their glyphs of
    // TailFont, drawn after the laid-out ones, with their places on the row (Layout holds the
    // bytes before them).
    QList<quint32> Tail;
    QList<QPointF> TailAt;
    QRawFont TailFont;
    int32_t LastX = -1;  // of the last byte's glyph (1/64 pixel); -1: not known yet
    int InkRight = 0;    // the rightmost pixel the ink of a glyph on the row may reach (known with LastX)
};

TFormerLinesView::TFormerLinesView(TFormerAsciiDisplay& owner) : QWidget(&owner), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setSingleStep(1);
    bar_->hide();
    bar_->setCursor(Qt::ArrowCursor);
    QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (settingBar_) return;
        SetFirst(static_cast<std::size_t>(std::max(0, value)));
    });
}

TFormerLinesView::~TFormerLinesView() = default;

int TFormerLinesView::BarWidth() const {
    // The style's width of a scroll bar, asked for again when the field's size or look changes.
    if (barWidth_ < 0) barWidth_ = bar_->sizeHint().width();
    return barWidth_;
}

int TFormerLinesView::TextWidth() const {
    return std::max(1, width() - 2 * kTextMargin - (!bar_->isHidden() ? BarWidth() : 0));
}

int TFormerLinesView::TextHeight() const { return std::max(1, height() - 2 * kTextMargin); }

TFormerLinesView::TLaidOut& TFormerLinesView::Laid(std::size_t index) {
    // Every caller asked for the lines first (the step's bytes are taken).
    const std::string& bytes = owner_.TakenLines()[index];
    const long long number = owner_.TakenDropped() + static_cast<long long>(index);
    const int width = TextWidth();
    std::unique_ptr<TLaidOut>& slot = laid_[number];
    if (slot && slot->Width == width && slot->Bytes == bytes) return *slot;
    if (!slot) slot = std::make_unique<TLaidOut>();
    TLaidOut& laid = *slot;
    laid.Bytes = bytes;
    laid.Width = width;
    laid.Tail.clear();
    laid.TailAt.clear();
    laid.LastX = -1;
    laid.Above = laid.Below = -1;
    laid.Layout.clearLayout();
    laid.Layout.setText(FromCp1252(bytes));
    laid.Layout.setFont(font());
    laid.Layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.Layout.setTextOption(option);
    laid.Layout.beginLayout();
    qreal y = 0;
    for (QTextLine row = laid.Layout.createLine(); row.isValid(); row = laid.Layout.createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    laid.Layout.endLayout();
    laid.Height = std::max(1, static_cast<int>(std::ceil(y)));
    return laid;
}

TFormerLinesView::TLaidOut& TFormerLinesView::Whole(std::size_t index) {
    TLaidOut& laid = Laid(index);
    if (laid.Tail.isEmpty()) return laid;
    laid.Width = -1;  // laid out again with the appended characters
    return Laid(index);
}

bool TFormerLinesView::AppendToRow(TLaidOut& laid, const std::string& now, int& inkLeft, int& inkRight) {
    // Only a line of one row that keeps it: no row before it can break otherwise.
    if (laid.Layout.lineCount() != 1 || now.size() <= laid.Bytes.size()) return false;
    if (!ink_ || ink_->Generation != FontGeneration()) ink_ = SharedFontTable<TInkTable>(font(), FontGeneration());
    TInkTable& table = *ink_;
    if (!table.Plain || (!laid.Tail.isEmpty() && laid.TailFont != table.Raw)) return false;
    const std::size_t had = laid.Bytes.size();
    const auto byte = [&now](std::size_t i) { return static_cast<uint8_t>(now[i]); };
    int32_t x = 0;
    if (had > 0) {
        if (laid.LastX < 0) {
            const QTextLine first = laid.Layout.lineAt(0);
            laid.LastX = TInkTable::Fixed(first.cursorToX(static_cast<int>(had) - 1));
            laid.InkRight = INT_MIN;
            for (std::size_t k = 0; k < had; ++k) {
                const uint8_t b = static_cast<uint8_t>(laid.Bytes[k]);
                table.Of(b);
                if (table.InkTop[b] > table.InkBottom[b]) continue;
                const int left = static_cast<int>(std::floor(first.cursorToX(static_cast<int>(k))));
                laid.InkRight = std::max(laid.InkRight, left + table.InkRight[b] + 1);
            }
        }
        x = laid.LastX;
    }
    const qsizetype kept = laid.Tail.size();
    const QTextLine row = laid.Layout.lineAt(0);
    const qreal baseline = row.y() + row.ascent();
    const int32_t room = laid.Width * 64;
    // Nothing changes until every new character has its place.
    const auto undo = [&] {
        laid.Tail.resize(kept);
        laid.TailAt.resize(kept);
        return false;
    };
    for (std::size_t i = had; i < now.size(); ++i) {
        const TInkTable::TChar& c = table.Char(byte(i));
        if (c.Glyph < 0) return undo();
        if (i > 0) {
            const int32_t step = table.Step(i > 1 ? int{byte(i - 2)} : -1, byte(i - 1), byte(i));
            if (step == TInkTable::kNotPlain) return undo();
            x += step;
            // Its row ends in it with room to spare: ink beyond the advance (its own or, after a
            // space, the one's before) and a pixel more.
            const TInkTable::TChar& b = table.Char(byte(i - 1));
            if (x + std::max(c.Width, c.Advance + std::max(0, b.Width - b.Advance)) + 64 > room) return undo();
        } else if (c.Width + 64 > room) {
            return undo();
        }
        laid.Tail.append(static_cast<quint32>(c.Glyph));
        laid.TailAt.append(QPointF(x / 64.0, baseline));
        // Its ink as drawn alone at a whole pixel, and a pixel more for where it lies between two.
        table.Of(byte(i));
        if (table.InkTop[byte(i)] <= table.InkBottom[byte(i)]) {
            inkLeft = std::min(inkLeft, x / 64 + table.InkLeft[byte(i)] - 1);
            inkRight = std::max(inkRight, x / 64 + table.InkRight[byte(i)] + 1);
        }
    }
    laid.TailFont = table.Raw;
    if (had > 0 && laid.InkRight >= inkLeft) inkLeft = 0;
    laid.InkRight = std::max(laid.InkRight, inkRight);
    laid.Above = laid.Below = -1;
    laid.LastX = x;
    laid.Bytes = now;
    return true;
}

void TFormerLinesView::UpdateRange() {
    const std::size_t count = owner_.Lines().size();
    // The smallest top line from which the last lines fit.
    const auto lastFirst = [&] {
        std::size_t first = count;
        int height = 0;
        while (first > 0) {
            height += Laid(first - 1).Height;
            if (height > TextHeight() && first < count) break;
            --first;
        }
        return first == count ? (count == 0 ? 0 : count - 1) : first;
    };
    std::size_t last = lastFirst();
    const bool needBar = last > 0;
    if (needBar == bar_->isHidden()) {
        bar_->setVisible(needBar);
        last = lastFirst();  // the text's width changed with the bar
        if (!needBar && last > 0) {
            // The lines need the bar only while it is not there: keep it.
            bar_->setVisible(true);
            last = lastFirst();
        }
    }
    lastFirst_ = last;
    settingBar_ = true;
    bar_->setRange(0, static_cast<int>(lastFirst_));
    bar_->setPageStep(static_cast<int>(std::max<std::size_t>(1, count - lastFirst_)));
    bar_->setValue(static_cast<int>(std::min(first_, lastFirst_)));
    settingBar_ = false;
}

void TFormerLinesView::SetFirst(std::size_t first) {
    first = std::min(first, lastFirst_);
    followEnd_ = first >= lastFirst_;
    if (first == first_) return;
    first_ = first;
    settingBar_ = true;
    bar_->setValue(static_cast<int>(first_));
    settingBar_ = false;
    update();
}

void TFormerLinesView::ScrollTo(std::size_t first) { SetFirst(first); }

int TFormerLinesView::LineTop(std::size_t index) {
    int y = kTextMargin;
    for (std::size_t i = first_; i < index && y < height(); ++i) y += Laid(i).Height;
    return y;
}

void TFormerLinesView::TextChanged(std::size_t from, std::size_t dropped, bool cleared) {
    const std::size_t count = owner_.Lines().size();
    const std::size_t firstBefore = first_;
    const bool barBefore = !bar_->isHidden();
    // Only the last line changed, in place, and no text is selected: the rows it had before the
    // first byte that changed stay as they were (their text, its neighbours and so their glyphs
    // are alike) when it is laid out again into the same rows there.
    std::size_t same = 0;  // bytes alike at the start of the line before and after
    int oldHeight = -1;    // the line's height before; -1: the whole rest of the field is repainted
    int inkBefore = 0;     // how far the ink of the bytes it lost may reach beyond their rows
    rowsBefore_.clear();
    if (!cleared && dropped == 0 && from != std::string::npos && from + 1 == count && from >= first_ &&
        anchor_ == cursor_) {
        const auto slot = laid_.find(owner_.TakenDropped() + static_cast<long long>(from));
        if (slot != laid_.end() && slot->second->Width == TextWidth()) {
            TLaidOut& before = *slot->second;
            const std::string& now = owner_.TakenLines()[from];
            while (same < before.Bytes.size() && same < now.size() && before.Bytes[same] == now[same]) ++same;
            int inkLeft = INT_MAX, inkRight = INT_MIN;
            if (same == before.Bytes.size() && AppendToRow(before, now, inkLeft, inkRight)) {
                // The line's one row took the new characters: the row is repainted where their
                // ink lies (blanks show none), from its left end when an earlier glyph's ink
                // reaches there (an edge through a glyph costs the painter far more than the
                // pixels it saves).
                if (inkLeft > inkRight) return;
                const int top = LineTop(from);
                const int ink = InkBeyondRow(now, same);
                const QRect area = QRect(0, 0, TextWidth() + 2 * kTextMargin, height()) &
                                   QRect(QPoint(inkLeft <= 0 ? 0 : kTextMargin + inkLeft, top - ink),
                                         QPoint(kTextMargin + inkRight, top + before.Height + ink - 1));
                if (!area.isEmpty()) update(area);
                return;
            }
            oldHeight = before.Height;
            inkBefore = InkBeyondRow(before.Bytes, same);
            // A row counts as kept when it ends two bytes before the first change or earlier (the
            // rows of a line with appended characters are not known).
            for (int r = 0; r < before.Layout.lineCount() && before.Tail.isEmpty(); ++r) {
                const QTextLine row = before.Layout.lineAt(r);
                const int end = row.textStart() + row.textLength();
                if (static_cast<std::size_t>(end) + 2 > same) break;
                rowsBefore_.emplace_back(row.textStart(), row.textLength());
            }
        }
    }
    // How far the ink of the changed line as it was may reach above its top, for a repaint of the
    // whole rest of the field.
    int inkWas = 0;
    if (oldHeight < 0 && from != std::string::npos && from < count) {
        const auto slot = laid_.find(owner_.TakenDropped() + static_cast<long long>(from));
        if (slot != laid_.end()) inkWas = InkBeyondRow(slot->second->Bytes, 0);
    }
    // A last line that kept its height leaves the scroll range, the bar and the top line as they
    // were.
    if (oldHeight < 0 || Laid(from).Height != oldHeight) {
        if (cleared) {
            laid_.clear();
            first_ = 0;
            followEnd_ = true;
            anchor_ = cursor_ = TPos{};
            selecting_ = false;
        }
        first_ = first_ > dropped ? first_ - dropped : 0;
        if (count > 0) first_ = std::min(first_, count - 1);
        UpdateRange();
        if (followEnd_ || first_ > lastFirst_) first_ = lastFirst_;
        settingBar_ = true;
        bar_->setValue(static_cast<int>(first_));
        settingBar_ = false;
        if (cleared || dropped > 0 || first_ != firstBefore || !bar_->isHidden() != barBefore) {
            // The lines moved: the whole field.
            if (cleared || first_ != firstBefore || dropped > 0) DropUnseenLayouts(count);
            update();
            return;
        }
    }
    if (from == std::string::npos || from >= count) return;
    const int top = from < first_ ? 0 : LineTop(from);
    if (top >= height()) return;
    QRect area(0, top, TextWidth() + 2 * kTextMargin, height() - top);
    if (oldHeight < 0) area.setTop(std::max(0, top - std::max(inkWas, InkBeyondRow(owner_.TakenLines()[from], 0))));
    if (oldHeight >= 0) {
        TLaidOut& laid = Laid(from);
        // The first row laid out otherwise than before; from its top on the line changed.
        std::size_t kept = 0;
        while (kept < rowsBefore_.size() && static_cast<int>(kept) < laid.Layout.lineCount()) {
            const QTextLine row = laid.Layout.lineAt(static_cast<int>(kept));
            if (row.textStart() != rowsBefore_[kept].first || row.textLength() != rowsBefore_[kept].second) break;
            ++kept;
        }
        int rowTop = 0;
        if (kept > 0) {
            const QTextLine last = laid.Layout.lineAt(static_cast<int>(kept) - 1);
            rowTop = static_cast<int>(std::floor(last.y() + last.height()));
        }
        const std::size_t start =
            kept > 0 ? static_cast<std::size_t>(rowsBefore_[kept - 1].first + rowsBefore_[kept - 1].second) : 0;
        const int ink = std::max(inkBefore, InkBeyondRow(owner_.TakenLines()[from], start));
        // Lines below stay where they were when the line kept its height.
        const int bottom = laid.Height == oldHeight ? top + laid.Height + ink : height();
        // Ink may reach above the line's top, into the line before.
        area = QRect(0, 0, area.width(), height()) &
               QRect(QPoint(0, top + rowTop - ink), QPoint(area.right(), bottom - 1));
    }
    if (!area.isEmpty()) update(area);
}

void TFormerLinesView::InkBeyondLine(TLaidOut& laid) {
    InkBeyondRow(laid.Bytes, 0);  // measures the bytes' ink
    int top = 1, bottom = 0;
    for (const char byte : laid.Bytes) {
        const uint8_t b = static_cast<uint8_t>(byte);
        if (ink_->InkTop[b] > ink_->InkBottom[b]) continue;
        top = std::min(top, ink_->InkTop[b]);
        bottom = std::max(bottom, ink_->InkBottom[b]);
    }
    // The glyphs' baselines lie at the rows' ascent from their tops, taken a pixel up or down.
    const int rows = laid.Layout.lineCount();
    laid.Above = laid.Below = 0;
    if (rows == 0) return;
    const QTextLine first = laid.Layout.lineAt(0), last = laid.Layout.lineAt(rows - 1);
    const int firstBaseline = static_cast<int>(std::floor(first.y() + first.ascent()));
    const int lastBaseline = static_cast<int>(std::ceil(last.y() + last.ascent()));
    laid.Above = std::max(0, -(firstBaseline + top));
    laid.Below = std::max(0, lastBaseline + bottom + 1 - laid.Height);
}

int TFormerLinesView::InkBeyondRow(const std::string& bytes, std::size_t from) {
    if (!ink_ || ink_->Generation != FontGeneration()) ink_ = SharedFontTable<TInkTable>(font(), FontGeneration());
    int beyond = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) beyond = std::max(beyond, ink_->Of(static_cast<uint8_t>(bytes[i])));
    return beyond;
}

void TFormerLinesView::LookChanged() {
    barWidth_ = -1;
    laid_.clear();
    ink_.reset();
    UpdateRange();
    if (followEnd_) SetFirst(lastFirst_);
    update();
}

void TFormerLinesView::DropUnseenLayouts(std::size_t last) {
    // Laid-out lines are kept for the rows on view and the last lines (they give the range).
    const long long firstKept = owner_.DroppedLines() + static_cast<long long>(first_);
    const long long endKept = owner_.DroppedLines() + static_cast<long long>(last);
    const long long tailKept = endKept - static_cast<long long>(owner_.Lines().size() - lastFirst_);
    for (auto it = laid_.begin(); it != laid_.end();) {
        const long long n = it->first;
        const bool shown = n >= firstKept && n < firstKept + 256;
        const bool tail = n >= tailKept && n < endKept;
        it = shown || tail ? std::next(it) : laid_.erase(it);
    }
}

void TFormerLinesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    barWidth_ = -1;
    bar_->setGeometry(width() - BarWidth(), 0, BarWidth(), height());
    LookChanged();
}

void TFormerLinesView::paintEvent(QPaintEvent* event) {
    TFP_Element::CountPaint();
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, KitColor(owner_.FieldColor()));
    p.setPen(KitColor(owner_.FontColor()));
    p.setClipRect(QRect(0, 0, TextWidth() + 2 * kTextMargin, height()) & area);
    // The lines as the field last took them (bytes the step left since wait for the refresh the
    // element is marked for).
    const std::vector<std::string>& lines = owner_.TakenLines();
    const TPos from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    const bool selection = !(from == to);
    QTextLayout::FormatRange selected;
    if (selection) {
        selected.format.setBackground(palette().brush(QPalette::Highlight));
        selected.format.setForeground(palette().brush(QPalette::HighlightedText));
    }
    int y = kTextMargin;
    // A line outside the area may still reach into it with its ink (a descender, an accent).
    const auto reaches = [&](TLaidOut& laid, int top) {
        if (top + laid.Height > area.top() && top <= area.bottom()) return true;
        if (laid.Above < 0) InkBeyondLine(laid);
        return top + laid.Height + laid.Below > area.top() && top - laid.Above <= area.bottom();
    };
    for (std::size_t i = first_; i < lines.size() && y < height(); ++i) {
        TLaidOut& laid = selection ? Whole(i) : Laid(i);
        if (reaches(laid, y)) {
            QList<QTextLayout::FormatRange> ranges;
            const long long number = owner_.TakenDropped() + static_cast<long long>(i);
            if (selection && number >= from.Line && number <= to.Line) {
                selected.start = number == from.Line ? from.Column : 0;
                const int end = number == to.Line ? to.Column : static_cast<int>(laid.Bytes.size()) + 1;
                selected.length = std::max(0, end - selected.start);
                ranges.append(selected);
            }
            laid.Layout.draw(&p, QPointF(kTextMargin, y), ranges);
            if (!laid.Tail.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(laid.TailFont);
                run.setGlyphIndexes(laid.Tail);
                run.setPositions(laid.TailAt);
                p.drawGlyphRun(QPointF(kTextMargin, y), run);
            }
        }
        y += laid.Height;
    }
}

// ------------------------------------------------------------------------------- selection

TFormerLinesView::TPos TFormerLinesView::PosAt(const QPoint& point) {
    const std::vector<std::string>& lines = owner_.Lines();
    if (lines.empty()) return TPos{owner_.DroppedLines(), 0};
    int y = kTextMargin;
    if (point.y() < y) return TPos{owner_.DroppedLines() + static_cast<long long>(first_), 0};
    for (std::size_t i = first_; i < lines.size(); ++i) {
        TLaidOut& laid = Whole(i);
        const long long number = owner_.DroppedLines() + static_cast<long long>(i);
        if (point.y() < y + laid.Height) {
            for (int r = 0; r < laid.Layout.lineCount(); ++r) {
                const QTextLine row = laid.Layout.lineAt(r);
                if (point.y() < y + row.y() + row.height() || r + 1 == laid.Layout.lineCount()) {
                    return TPos{number, row.xToCursor(point.x() - kTextMargin)};
                }
            }
        }
        y += laid.Height;
    }
    return TPos{owner_.DroppedLines() + static_cast<long long>(lines.size() - 1),
                static_cast<int>(lines.back().size())};
}

QString TFormerLinesView::SelectedText() const {
    const TPos from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    const std::vector<std::string>& lines = owner_.Lines();
    std::string text;
    for (long long n = std::max(from.Line, owner_.DroppedLines()); n <= to.Line; ++n) {
        const long long index = n - owner_.DroppedLines();
        if (index >= static_cast<long long>(lines.size())) break;
        const std::string& line = lines[static_cast<std::size_t>(index)];
        const std::size_t start = n == from.Line ? std::min<std::size_t>(std::size_t(from.Column), line.size()) : 0;
        const std::size_t end = n == to.Line ? std::min<std::size_t>(std::size_t(to.Column), line.size()) : line.size();
        if (n != from.Line) text.push_back('\n');
        if (end > start) text.append(line, start, end - start);
    }
    return FromCp1252(text);
}

void TFormerLinesView::SelectAll() {
    const std::vector<std::string>& lines = owner_.Lines();
    anchor_ = TPos{owner_.DroppedLines(), 0};
    cursor_ = lines.empty() ? anchor_
                            : TPos{owner_.DroppedLines() + static_cast<long long>(lines.size() - 1),
                                   static_cast<int>(lines.back().size())};
    update();
}

void TFormerLinesView::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TFormerLinesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const TPos at = PosAt(event->position().toPoint());
    if ((event->modifiers() & Qt::ShiftModifier) == 0) anchor_ = at;
    cursor_ = at;
    selecting_ = true;
    update();
}

void TFormerLinesView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return;
    const QPoint point = event->position().toPoint();
    // Dragged past the top or the bottom: the lines follow by one.
    if (point.y() < 0 && first_ > 0) SetFirst(first_ - 1);
    if (point.y() >= height() && first_ < lastFirst_) SetFirst(first_ + 1);
    const TPos at = PosAt(point);
    if (at == cursor_) return;
    cursor_ = at;
    update();
}

void TFormerLinesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_) return;
    selecting_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
    if (clipboard->supportsSelection() && !text.isEmpty()) clipboard->setText(text, QClipboard::Selection);
}

void TFormerLinesView::mouseDoubleClickEvent(QMouseEvent*) { owner_.RunTimeEdit(); }

void TFormerLinesView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120 * QApplication::wheelScrollLines();
    if (steps == 0) return;
    const long long first = static_cast<long long>(first_) - steps;
    SetFirst(static_cast<std::size_t>(std::max<long long>(0, first)));
    event->accept();
}

void TFormerLinesView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else {
        const std::size_t page = static_cast<std::size_t>(std::max(1, bar_->pageStep()));
        switch (event->key()) {
            case Qt::Key_Up: SetFirst(first_ > 0 ? first_ - 1 : 0); break;
            case Qt::Key_Down: SetFirst(first_ + 1); break;
            case Qt::Key_PageUp: SetFirst(first_ > page ? first_ - page : 0); break;
            case Qt::Key_PageDown: SetFirst(first_ + page); break;
            case Qt::Key_Home:
                if ((event->modifiers() & Qt::ControlModifier) == 0) return QWidget::keyPressEvent(event);
                SetFirst(0);
                break;
            case Qt::Key_End:
                if ((event->modifiers() & Qt::ControlModifier) == 0) return QWidget::keyPressEvent(event);
                SetFirst(lastFirst_);
                break;
            default: QWidget::keyPressEvent(event); return;
        }
    }
    event->accept();
}

}  // namespace nemrix::former
