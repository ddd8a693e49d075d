#pragma once
// The ASCII display as it was before it showed its text in the kit's memo: the element and its own
// line view, kept here only as the yardstick of the display's benchmark (the same text through the
// former element and the present one in one run).
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontpanel/elements/AsciiFace.h"
#include "frontpanel/ui/FP_Element.h"

class QScrollBar;

namespace nemrix::former {

class TFormerAsciiDisplay;

// The read-only text field of the ASCII display: the owner's lines painted from laid-out lines
// kept for the rows on view (a new character lays out its line again, nothing else, or, appended to
// a line of one row that keeps it, gets its glyph and place from a table of the font; when only the
// last line changed in place, only its rows from the first one that changed are repainted). The scroll
// bar counts lines: its value is the top line. A selection runs from an anchor to a cursor, each
// a line (counted from the first line the display ever showed, so dropped lines leave it in
// place) and a character; the copy keys and the mouse's selection buffer take it.
class TFormerLinesView : public QWidget {
public:
    explicit TFormerLinesView(TFormerAsciiDisplay& owner);
    ~TFormerLinesView() override;

    // The index (in the owner's lines) of the top line shown.
    std::size_t FirstLine() const { return first_; }
    // The largest top line: the last lines then fill the field.
    std::size_t LastFirstLine() const { return lastFirst_; }
    // Whether the field follows new lines (it is scrolled to the end).
    bool FollowsEnd() const { return followEnd_; }
    QScrollBar& ScrollBar() const { return *bar_; }
    void ScrollTo(std::size_t first);
    QString SelectedText() const;
    void SelectAll();
    void CopySelection() const;

    // At the refresh: the lines from index `from` on changed (npos: none), `dropped` lines left
    // at the top, `cleared` all of them went first.
    void TextChanged(std::size_t from, std::size_t dropped, bool cleared);
    // The font, the colours or the size changed: everything is laid out and painted again.
    void LookChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TPos {
        long long Line = 0;
        int Column = 0;
        bool operator<(const TPos& o) const { return Line != o.Line ? Line < o.Line : Column < o.Column; }
        bool operator==(const TPos& o) const { return Line == o.Line && Column == o.Column; }
    };
    struct TLaidOut;
    // The line laid out at the width text gets now (kept while it is on view).
    TLaidOut& Laid(std::size_t index);
    // The same with every character laid out (none appended after the layout): for selections
    // and positions in the line.
    TLaidOut& Whole(std::size_t index);
    // The bytes `now` (the laid-out ones and more) appended to a line of one row that they leave
    // one row, without laying it out again: false (and nothing changed) when the row might break
    // or a character might be laid out otherwise beside the new ones. The new characters' ink
    // lies from inkLeft to inkRight (pixels from the text's left end, taken wider, never narrower;
    // inkLeft 0 when an earlier glyph's ink reaches it); none for blanks.
    bool AppendToRow(TLaidOut& laid, const std::string& now, int& inkLeft, int& inkRight);
    int BarWidth() const;
    int TextWidth() const;
    int TextHeight() const;
    // The scroll range from the last lines' heights; the bar shows when they do not all fit.
    void UpdateRange();
    void SetFirst(std::size_t first);
    // The top of line `index` in the field (only for lines from the top line on).
    int LineTop(std::size_t index);
    TPos PosAt(const QPoint& point);
    void DropUnseenLayouts(std::size_t last);
    struct TInkTable;
    // How far (pixels) the ink of the characters of bytes[from...] may reach above or below
    // their rows' boxes.
    int InkBeyondRow(const std::string& bytes, std::size_t from);
    // How far the ink of the laid-out line may reach above and below its box (its Above, Below).
    void InkBeyondLine(TLaidOut& laid);

    TFormerAsciiDisplay& owner_;
    QScrollBar* bar_ = nullptr;
    std::map<long long, std::unique_ptr<TLaidOut>> laid_;
    std::size_t first_ = 0;
    std::size_t lastFirst_ = 0;
    bool followEnd_ = true;
    bool settingBar_ = false;
    mutable int barWidth_ = -1;
    // The rows of the last line that lie before the first byte a change touched, as (start,
    // length) pairs: kept between refreshes only for their storage.
    std::vector<std::pair<int, int>> rowsBefore_;
    std::shared_ptr<TInkTable> ink_;  // of the field's font, once asked for
    TPos anchor_, cursor_;
    bool selecting_ = false;
};

class TFormerAsciiDisplay : public TFP_Element, public TAsciiFace {
    NEMRIX_CLASS(TFormerAsciiDisplay, TFP_Element)

public:
    static constexpr std::size_t kMaxLines = 500;

    TFormerAsciiDisplay();

    // The text field; what it shows is brought up to date at the refresh.
    TFormerLinesView& View() const { return *view_; }
    const std::vector<std::string>& Lines() const {
        TakeStepBytes();
        return lines_;
    }
    // The number of lines dropped at the top since the display started: the first of Lines()
    // is line DroppedLines() of everything it showed.
    long long DroppedLines() const {
        TakeStepBytes();
        return dropped_;
    }
    // The lines and the number dropped as they stand, without taking what the step left: for the
    // field's walks over its lines after one of the two above took it.
    const std::vector<std::string>& TakenLines() const { return lines_; }
    long long TakenDropped() const { return dropped_; }
    // The font the text is painted in and the field's colour.
    const QFont& TextFont() const { return textFont_; }
    int32_t FieldColor() const { return fieldColor_; }
    void SetFieldColor(int32_t colour);
    void PutChar(uint8_t code) override;
    void ClearText() override;
    TStepValue<TAsciiStepBytes>* StepBytes() final { return &stepBytes_; }
    // The bytes the step left: taken in order.
    void ApplyStepValue(TStepMark& value) override;
    void HotkeyAction(THotkey* sender);

    std::string FontName = "MS Sans Serif";
    int FontHeight = -11;  // negative: character height in pixels; positive: cell height
    uint8_t FontStyle = 0;
    int32_t FontColor() const { return fontColor_; }
    void SetFontColor(int32_t colour);
    // The field takes FontName, FontHeight and FontStyle.
    void ApplyFont();

    void SetHintergrundFarbe(int32_t colour) override;
    void PaintToBitmap(QImage& bitmap) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void RefreshChanged(const QRect& part) override;

private:
    void AlignView();
    void LinesChangedFrom(std::size_t line);
    // The bytes the step left, taken in order (the lines as if each had come through PutChar).
    void TakeStepBytes() const;
    void PutByte(uint8_t code);
    void ClearLines();

    TFormerLinesView* view_ = nullptr;
    TStepValue<TAsciiStepBytes> stepBytes_{this, TAsciiStepBytes{}};
    std::vector<std::string> lines_;
    long long dropped_ = 0;
    // What the field does not show yet: a clearing, lines dropped at the top since, and the first
    // line (counted in lines_) that differs; npos: none.
    bool viewCleared_ = false;
    std::size_t viewDropped_ = 0;
    std::size_t viewDirtyFrom_ = std::string::npos;
    int32_t fontColor_ = 0x808000;
    int32_t fieldColor_ = 0x09EAB7;
    QFont textFont_;
};

}  // namespace nemrix::former
