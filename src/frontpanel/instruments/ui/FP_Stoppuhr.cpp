/*
 * Shows a stopwatch's elapsed time as large digits followed by a smaller millisecond part. The
 * owner sets two counter readings and then calls UpdateDisplay, which formats their difference,
 * compares it with the text last handled and marks just the character cells worth redrawing. Cells
 * and fonts are computed on demand and dropped on a resize. Menu and hotkeys do not change the
 * time themselves: they call the start, stop and reset handlers the owner has set.
 */
#include "frontpanel/instruments/ui/FP_Stoppuhr.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/instruments/BT_Stoppuhr.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// The characters after the big digits: the colon and the milliseconds.
constexpr std::size_t kSmallPart = 4;
// The tenths digit.
constexpr std::size_t kTenths = 9;
// Compared with whole hours by "greater than", so the stop comes when 99 full hours are reached:
// 356400000 ms / 3600000 = 99.
constexpr int64_t kSelfStopHours = 98;

// Built once and shared. Its length is the standard that the cell layout and the character
// comparison rely on.
const std::string& ZeroText() {
    static const std::string text = StopwatchText(0, false);
    return text;
}

int TextWidth(const QFont& font, const std::string& text) {
    return QFontMetrics(font).horizontalAdvance(FromCp1252(text));
}

}  // namespace

TStopUhr::TStopUhr() {
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    HintergrundFarbe = 0xC0C0C0;
    Hint = ByLanguage("Stoppuhr", "Stop watch", "Chronom\xE8tre");
    displayText_ = ZeroText();
    // Both texts start equal, so a first update that still reads zero marks nothing.
    LastDrawnText = displayText_;
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyPressed(sender->Action); });
    HotkeyActions = {" ---", "= RUN", "= STP", "= RST"};
    popup_ = new QMenu(this);
    // The tags equal the hotkey action numbers above, which lets both ways share MenuClick. Tag 0
    // stands for the separator.
    for (const auto& [text, tag] : {std::pair{"Start", 1}, std::pair{"Stop", 2}, std::pair{"-", 0}, std::pair{"Reset", 3}}) {
        if (tag == 0) {
            popup_->addSeparator();
            continue;
        }
        QAction* action = popup_->addAction(QString::fromLatin1(text));
        action->setData(tag);
        // The capture makes a copy under the same name, because a structured binding cannot be
        // captured directly before C++20.
        QObject::connect(action, &QAction::triggered, this, [this, tag = tag] { MenuClick(tag); });
    }
    resize(128, 32);
}

// Raw counter values, not milliseconds; FormatElapsed converts their difference. Nothing is
// redrawn until UpdateDisplay is called.
void TStopUhr::SetReadings(int64_t start, int64_t current) {
    start_ = start;
    current_ = current;
}

void TStopUhr::SetStopwatchEvents(TEvent start, TEvent stop, TEvent reset) {
    OnStart = std::move(start);
    OnStop = std::move(stop);
    OnReset = std::move(reset);
}

void TStopUhr::MenuClick(int tag) {
    // An unknown tag gives no event, and a handler that is not set is skipped, so both do nothing.
    const TEvent* event = tag == 1 ? &OnStart : tag == 2 ? &OnStop : tag == 3 ? &OnReset : nullptr;
    if (event != nullptr && *event) (*event)();
}

void TStopUhr::HotkeyPressed(int action) { MenuClick(action); }

std::string TStopUhr::FormatElapsed() {
    const int64_t ms = StopwatchMilliseconds(current_ - start_, platform::GetClock().PerformanceFrequency());
    // Formatting can thus call the owner's stop handler, and does so again on each call while the
    // readings stay beyond the limit. running_ is read afterwards, so a change the handler makes
    // to it already counts for this text.
    if (ms / 3600000 > kSelfStopHours && OnStop) OnStop();
    return StopwatchText(ms, running_);
}

// =============================================================================== display

QRect TStopUhr::ContentRect() const {
    const int m = FrameInset();
    // QRect's corner form includes the second point, hence the -1. At 128 x 32 with an inset of 2
    // it runs from (2, 2) to (125, 29), which is 124 x 28 pixels.
    return QRect(QPoint(m, m), QPoint(width() - m - 1, height() - m - 1));
}

void TStopUhr::Layout() {
    const int m = FrameInset();
    // At a height of 32 and an inset of 2 the big digits get 32 - 4 - 4 = 24 pixels and the small
    // ones 18. Halves round to the even number: 22 gives 16.5 and so 16. The lower limit of 1
    // keeps the font valid in a very low element.
    const int digitHeight = std::max(1, height() - 2 * m - 4);
    digitFont_ = CellHeightFont(QStringLiteral("Arial"), digitHeight, false);
    smallFont_ = CellHeightFont(QStringLiteral("Arial"), static_cast<int>(std::nearbyint(digitHeight * 3.0 / 4.0)), false);
    // The cells of the standard text: digits are of one width, so they hold for every text of its length.
    const std::string& text = ZeroText();
    const std::size_t big = text.size() - kSmallPart;
    // Paint computes left and top by the same formulas; change them together, or the marked cells
    // no longer lie over the characters.
    const int left = m + height() / 12 + 2;
    const int top = m + 2;
    const QFontMetrics digits(digitFont_);
    const QFontMetrics small(smallFont_);
    cells_.clear();
    int x = left;
    for (std::size_t i = 0; i < big; ++i) {
        const int w = digits.horizontalAdvance(QLatin1Char(text[i]));
        cells_.emplace_back(x, top, w, digits.height());
        x += w;
    }
    // The width of an extra "l" leaves a gap between the big and the small part. Paint measures
    // the same string.
    x = left + TextWidth(digitFont_, text.substr(0, big) + "l");
    for (std::size_t i = big; i < text.size(); ++i) {
        const int w = small.horizontalAdvance(QLatin1Char(text[i]));
        cells_.emplace_back(x, top, w, small.height());
        x += w;
    }
}

QRect TStopUhr::CharacterCell(std::size_t position) {
    if (cells_.empty()) Layout();
    // Two pixels more on each side: smoothed glyph edges reach past the character's advance.
    return position < cells_.size() ? cells_[position].adjusted(-2, -1, 2, 1) : QRect();
}

void TStopUhr::InvalidateCell(const QRect& area) { MarkChanged(area); }

void TStopUhr::UpdateDisplay() {
    displayText_ = FormatElapsed();
    if (displayText_ == LastDrawnText) return;
    // The cells fit just the standard length, so any other length redraws the whole content, as
    // does the change back.
    if (displayText_.size() != LastDrawnText.size() || displayText_.size() != ZeroText().size()) {
        InvalidateCell(ContentRect());
    } else {
        const std::size_t big = displayText_.size() - kSmallPart;
        for (std::size_t i = 0; i < displayText_.size(); ++i) {
            // From "00:00:01:250" to "00:00:01:380" the tenths digit at position 9 is marked,
            // while the changed digit at position 10 is not.
            if (displayText_[i] == LastDrawnText[i]) continue;
            // The colon and the last two digits follow with the next full repaint.
            if (i < big || i == kTenths) InvalidateCell(CharacterCell(i));
        }
    }
    // Takes over the whole text, including the digits left unmarked, so they count as handled in
    // the next comparison.
    LastDrawnText = displayText_;
}

void TStopUhr::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    // Fonts and cells depend on the height; the next Paint or CharacterCell call builds them
    // again.
    cells_.clear();
}

void TStopUhr::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    // Must come before the text is drawn, since Layout also sets the two fonts used below.
    if (cells_.empty()) Layout();
    const int m = FrameInset();
    const QRect content = ContentRect();
    // A transparent element, or one whose background follows the panel, keeps what the base class
    // has painted.
    if (!GetBisteTransparent() && !BackgroundFollowsPanel) {
        const uint32_t bg = static_cast<uint32_t>(HintergrundFarbe);
        FillGradientRect(&canvas, TRect{m, m, width() - m, height() - m}, bg, ScaleColor(bg, 0.92), true, true);
    }
    const std::string& text = displayText_;
    // The check prevents the unsigned subtraction from wrapping; a text shorter than four
    // characters is drawn entirely in the small font.
    const std::size_t big = text.size() >= kSmallPart ? text.size() - kSmallPart : 0;
    const int left = m + height() / 12 + 2;
    const int top = m + 2;
    canvas.save();
    canvas.setClipRect(content);
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setPen(ColorFromBGR(DigitColor));
    canvas.setFont(digitFont_);
    // drawText takes the baseline, so each font's own ascent is added, which aligns both parts at
    // their top edge.
    canvas.drawText(QPoint(left, top + QFontMetrics(digitFont_).ascent()), FromCp1252(text.substr(0, big)));
    const int w = TextWidth(digitFont_, text.substr(0, big) + "l");
    canvas.setFont(smallFont_);
    canvas.drawText(QPoint(left + w, top + QFontMetrics(smallFont_).ascent()), FromCp1252(text.substr(big)));
    canvas.restore();
}

void TStopUhr::contextMenuEvent(QContextMenuEvent* event) {
    popup_->popup(event->globalPos());
    event->accept();
}

// =============================================================================== record, dialog

void TStopUhr::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The base record first, then four untagged fields in the order ReadFromStream expects.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawInt32(writer, static_cast<int32_t>(DigitColor));
    WriteRawInt32(writer, HintergrundFarbe);
}

void TStopUhr::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    const int32_t digits = ReadRawInt32(reader);
    const int32_t background = ReadRawInt32(reader);
    // Assigned after the last read, so a read that throws leaves this element's colours and size
    // as they were.
    DigitColor = static_cast<uint32_t>(digits);
    HintergrundFarbe = background;
    // The position stays as it is, and a negative stored size becomes 0.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    update();
}

int TStopUhr::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // The rows edit copies, so a cancelled dialog leaves both colours unchanged.
    uint32_t digits = DigitColor;
    int32_t background = HintergrundFarbe;
    page.AddColorRow(Translate("Farbe"), digits);
    // Decided once, before the dialog opens: the background is taken over only if its row was
    // offered.
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        DigitColor = digits;
        if (ownBackground) SetHintergrundFarbe(background);
    }
    update();
    return result;
}

}  // namespace nemrix
