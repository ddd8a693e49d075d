#include "frontpanel/elements/ui/FP_ASCII_Display.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <array>
#include <cmath>
#include <algorithm>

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

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13, kClear = 18;

}  // namespace

QFont TextFieldFont(const std::string& name, int height, uint8_t style) {
    const int pixels = height < 0 ? -height : (height > 0 ? std::max(1, height * 4 / 5) : 11);
    QFont font = platform::MakeFont(FromCp1252(name), std::max(1, pixels), (style & 1) != 0, (style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    font.setStrikeOut((style & 8) != 0);
    return font;
}

void TakeDialogFont(const QFont& font, const QFont& before, std::string& name, int& height, uint8_t& style) {
    if (font.family() != before.family()) name = ToCp1252(font.family());
    if (font.pixelSize() > 0) {
        height = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        height = -std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    }
    style = static_cast<uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                 (font.strikeOut() ? 8 : 0));
}

TTextFieldRows::TTextFieldRows(TFP_Element& element, int32_t text, const QFont& font)
    : Text(text),
      Background(element.HintergrundFarbe),
      Font(font),
      Before(font),
      OwnBackground(!element.BackgroundFollowsPanel && !element.GetBisteTransparent()) {}

void TTextFieldRows::Add(TPropScrollbox& page) {
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Text"), Text);
    if (OwnBackground) page.AddColorRow(Translate("Hintergrund"), Background);
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Schriftart"), Font);
    page.AddFontStyleRow(Translate("Stil"), Font);
}

void TTextFieldTail::Write(TWriter& writer) const {
    writer.WriteInteger(int32_t{Width});
    writer.WriteInteger(int32_t{Height});
    writer.WriteString(FontName);
    writer.WriteInteger(int32_t{static_cast<int16_t>(FontHeight)});
    WriteRawByte(writer, FontStyle);
    WriteRawInt32(writer, FontColor);
    WriteRawInt32(writer, Background);
}

TTextFieldTail TTextFieldTail::Read(TReader& reader) {
    TTextFieldTail tail;
    tail.Width = std::max(0, static_cast<int>(reader.ReadInteger()));
    tail.Height = std::max(0, static_cast<int>(reader.ReadInteger()));
    tail.FontName = reader.ReadString();
    tail.FontHeight = static_cast<int16_t>(reader.ReadInteger());
    tail.FontStyle = static_cast<uint8_t>(ReadRawByte(reader) & 0x0F);
    tail.FontColor = ReadRawInt32(reader);
    tail.Background = ReadRawInt32(reader);
    return tail;
}

TASCII_Display::TASCII_Display() {
    SetBevelInner(bvLowered);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetBevelWidth(3);
    view_ = new TAsciiLinesView(*this);
    SetHintergrundFarbe(0x09EAB7);
    resize(160, 64);
    Hint = "ASCII-Display";
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    AlignView();
}

void TASCII_Display::AlignView() { view_->setGeometry(InsideRect()); }

void TASCII_Display::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignView();
}

// =============================================================================== text

void TASCII_Display::LinesChangedFrom(std::size_t line) {
    viewDirtyFrom_ = std::min(viewDirtyFrom_, line);
    MarkChanged(QRect());
}

void TASCII_Display::PutChar(uint8_t code) {
    TakeStepBytes();
    PutByte(code);
}

void TASCII_Display::ApplyStepValue(TStepMark&) { TakeStepBytes(); }

void TASCII_Display::TakeStepBytes() const {
    if (stepBytes_.Value().Count == 0) return;
    auto* self = const_cast<TASCII_Display*>(this);
    TAsciiStepBytes& bytes = self->stepBytes_.Edit();
    const int n = std::clamp(bytes.Count, 0, TAsciiStepBytes::kCapacity);
    bytes.Count = 0;
    self->stepBytes_.Unqueue();
    for (int i = 0; i < n; ++i) self->PutByte(bytes.Bytes[i]);
}

void TASCII_Display::PutByte(uint8_t code) {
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

void TASCII_Display::ClearText() {
    TakeStepBytes();
    ClearLines();
}

void TASCII_Display::ClearLines() {
    // A display with a line (even an empty one) was written to since it was last cleared.
    if (lines_.empty()) return;
    dropped_ += static_cast<long long>(lines_.size());
    lines_.clear();
    viewCleared_ = true;
    viewDropped_ = 0;
    viewDirtyFrom_ = 0;
    MarkChanged(QRect());
}

void TASCII_Display::RefreshChanged(const QRect&) {
    // The field repaints the rows it changed itself.
    const bool cleared = viewCleared_;
    const std::size_t dropped = viewDropped_, from = viewDirtyFrom_;
    viewCleared_ = false;
    viewDropped_ = 0;
    viewDirtyFrom_ = std::string::npos;
    if (cleared || dropped > 0 || from != std::string::npos) view_->TextChanged(from, dropped, cleared);
}

void TASCII_Display::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TASCII_Display::SetFontColor(int32_t colour) {
    if (fontColor_ == colour) return;
    fontColor_ = colour;
    view_->LookChanged();
}

void TASCII_Display::SetFieldColor(int32_t colour) {
    if (fieldColor_ == colour) return;
    fieldColor_ = colour;
    view_->LookChanged();
}

void TASCII_Display::ApplyFont() {
    textFont_ = TextFieldFont(FontName, FontHeight, FontStyle);
    view_->setFont(textFont_);
    view_->LookChanged();
}

void TASCII_Display::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    if (view_ != nullptr) SetFieldColor(colour);
}

void TASCII_Display::PaintToBitmap(QImage& bitmap) {
    RefreshChanged(rect());
    PaintWithChildren(*this, bitmap);
}

// =============================================================================== web

void TASCII_Display::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    // The bytes come from the circuit, often from hardware: shown as text, never as markup.
    for (const std::string& line : Lines()) page.push_back(HtmlEscape(line) + "</BR>");
    page.push_back("</BR>");
}

// =============================================================================== record

void TASCII_Display::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    TTextFieldTail{width(), height(), FontName, FontHeight, FontStyle, fontColor_, fieldColor_}.Write(writer);
}

void TASCII_Display::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const TTextFieldTail tail = TTextFieldTail::Read(reader);
    FontName = tail.FontName;
    FontHeight = tail.FontHeight;
    FontStyle = tail.FontStyle;
    setGeometry(x(), y(), tail.Width, tail.Height);
    AlignView();
    ApplyFont();
    if (tail.FontColor >= 0) SetFontColor(tail.FontColor);
    if (tail.Background >= 0) SetFieldColor(tail.Background);
}

// =============================================================================== dialog

int TASCII_Display::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(0);
    TTextFieldRows rows(*this, fontColor_, textFont_);
    rows.Add(dialog.Page());
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    SetFontColor(rows.Text);
    if (rows.OwnBackground) SetHintergrundFarbe(rows.Background);
    TakeDialogFont(rows.Font, rows.Before, FontName, FontHeight, FontStyle);
    ApplyFont();
    update();
    return result;
}

// =============================================================================== text field

namespace {

// The gap between the field's edge and the text.
constexpr int kTextMargin = 4;

}  // namespace

// How far the ink of each byte's character may reach beyond its row's box, per font: kept once
// for every field in that font (a page of a thousand displays reads one table).
struct TAsciiLinesView::TInkTable {
    QFont Font;
    unsigned Generation = 0;  // of the font database it was made in
    int Ascent = 0, Descent = 0;  // whole pixels
    std::array<uint8_t, 256> Beyond{};  // 255: not measured yet
    TGlyphText Glyphs;

    TInkTable(const QFont& font, unsigned generation) : Font(font), Generation(generation) {
        const QFontMetricsF metrics(font);
        Ascent = static_cast<int>(std::floor(metrics.ascent()));
        Descent = static_cast<int>(std::floor(metrics.descent()));
        Beyond.fill(255);
    }

    int Of(uint8_t byte) {
        uint8_t& known = Beyond[byte];
        if (known == 255) {
            // Measured as drawn alone; beyond Latin-1 and in fonts with decorations any extent.
            const QString text = FromCp1252(std::string(1, static_cast<char>(byte)));
            const QRect ink = text.size() == 1 ? Glyphs.Extent(text[0], Font) : QRect(0, -1 << 20, 1, 2 << 20);
            const int beyond = ink.isNull() ? 0 : std::max({0, -ink.top() - Ascent, ink.bottom() + 1 - Descent});
            known = static_cast<uint8_t>(std::min(beyond, 254));
        }
        return known;
    }
};

struct TAsciiLinesView::TLaidOut {
    std::string Bytes;
    int Width = 0;
    int Height = 0;
    QTextLayout Layout;
};

TAsciiLinesView::TAsciiLinesView(TASCII_Display& owner) : QWidget(&owner), owner_(owner) {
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

TAsciiLinesView::~TAsciiLinesView() = default;

int TAsciiLinesView::BarWidth() const {
    // The style's width of a scroll bar, asked for again when the field's size or look changes.
    if (barWidth_ < 0) barWidth_ = bar_->sizeHint().width();
    return barWidth_;
}

int TAsciiLinesView::TextWidth() const {
    return std::max(1, width() - 2 * kTextMargin - (!bar_->isHidden() ? BarWidth() : 0));
}

int TAsciiLinesView::TextHeight() const { return std::max(1, height() - 2 * kTextMargin); }

TAsciiLinesView::TLaidOut& TAsciiLinesView::Laid(std::size_t index) {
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

void TAsciiLinesView::UpdateRange() {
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

void TAsciiLinesView::SetFirst(std::size_t first) {
    first = std::min(first, lastFirst_);
    followEnd_ = first >= lastFirst_;
    if (first == first_) return;
    first_ = first;
    settingBar_ = true;
    bar_->setValue(static_cast<int>(first_));
    settingBar_ = false;
    update();
}

void TAsciiLinesView::ScrollTo(std::size_t first) { SetFirst(first); }

int TAsciiLinesView::LineTop(std::size_t index) {
    int y = kTextMargin;
    for (std::size_t i = first_; i < index && y < height(); ++i) y += Laid(i).Height;
    return y;
}

void TAsciiLinesView::TextChanged(std::size_t from, std::size_t dropped, bool cleared) {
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
            const TLaidOut& before = *slot->second;
            const std::string& now = owner_.TakenLines()[from];
            while (same < before.Bytes.size() && same < now.size() && before.Bytes[same] == now[same]) ++same;
            oldHeight = before.Height;
            inkBefore = InkBeyondRow(before.Bytes, same);
            // A row counts as kept when it ends two bytes before the first change or earlier.
            for (int r = 0; r < before.Layout.lineCount(); ++r) {
                const QTextLine row = before.Layout.lineAt(r);
                const int end = row.textStart() + row.textLength();
                if (static_cast<std::size_t>(end) + 2 > same) break;
                rowsBefore_.emplace_back(row.textStart(), row.textLength());
            }
        }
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
        area &= QRect(QPoint(0, top + rowTop - ink), QPoint(area.right(), bottom - 1));
    }
    if (!area.isEmpty()) update(area);
}

int TAsciiLinesView::InkBeyondRow(const std::string& bytes, std::size_t from) {
    if (!ink_ || ink_->Generation != FontGeneration()) ink_ = SharedFontTable<TInkTable>(font(), FontGeneration());
    int beyond = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) beyond = std::max(beyond, ink_->Of(static_cast<uint8_t>(bytes[i])));
    return beyond;
}

void TAsciiLinesView::LookChanged() {
    barWidth_ = -1;
    laid_.clear();
    ink_.reset();
    UpdateRange();
    if (followEnd_) SetFirst(lastFirst_);
    update();
}

void TAsciiLinesView::DropUnseenLayouts(std::size_t last) {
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

void TAsciiLinesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    barWidth_ = -1;
    bar_->setGeometry(width() - BarWidth(), 0, BarWidth(), height());
    LookChanged();
}

void TAsciiLinesView::paintEvent(QPaintEvent* event) {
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
    for (std::size_t i = first_; i < lines.size() && y < area.bottom() + 1; ++i) {
        TLaidOut& laid = Laid(i);
        if (y + laid.Height > area.top()) {
            QList<QTextLayout::FormatRange> ranges;
            const long long number = owner_.TakenDropped() + static_cast<long long>(i);
            if (selection && number >= from.Line && number <= to.Line) {
                selected.start = number == from.Line ? from.Column : 0;
                const int end = number == to.Line ? to.Column : static_cast<int>(laid.Bytes.size()) + 1;
                selected.length = std::max(0, end - selected.start);
                ranges.append(selected);
            }
            laid.Layout.draw(&p, QPointF(kTextMargin, y), ranges);
        }
        y += laid.Height;
    }
}

// ------------------------------------------------------------------------------- selection

TAsciiLinesView::TPos TAsciiLinesView::PosAt(const QPoint& point) {
    const std::vector<std::string>& lines = owner_.Lines();
    if (lines.empty()) return TPos{owner_.DroppedLines(), 0};
    int y = kTextMargin;
    if (point.y() < y) return TPos{owner_.DroppedLines() + static_cast<long long>(first_), 0};
    for (std::size_t i = first_; i < lines.size(); ++i) {
        TLaidOut& laid = Laid(i);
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

QString TAsciiLinesView::SelectedText() const {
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

void TAsciiLinesView::SelectAll() {
    const std::vector<std::string>& lines = owner_.Lines();
    anchor_ = TPos{owner_.DroppedLines(), 0};
    cursor_ = lines.empty() ? anchor_
                            : TPos{owner_.DroppedLines() + static_cast<long long>(lines.size() - 1),
                                   static_cast<int>(lines.back().size())};
    update();
}

void TAsciiLinesView::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TAsciiLinesView::mousePressEvent(QMouseEvent* event) {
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

void TAsciiLinesView::mouseMoveEvent(QMouseEvent* event) {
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

void TAsciiLinesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_) return;
    selecting_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
    if (clipboard->supportsSelection() && !text.isEmpty()) clipboard->setText(text, QClipboard::Selection);
}

void TAsciiLinesView::mouseDoubleClickEvent(QMouseEvent*) { owner_.RunTimeEdit(); }

void TAsciiLinesView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120 * QApplication::wheelScrollLines();
    if (steps == 0) return;
    const long long first = static_cast<long long>(first_) - steps;
    SetFirst(static_cast<std::size_t>(std::max<long long>(0, first)));
    event->accept();
}

void TAsciiLinesView::keyPressEvent(QKeyEvent* event) {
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

}  // namespace nemrix
