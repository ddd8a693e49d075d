#pragma once
// TText: a free text label on a board.
//
// Record: Integer RecordVersion, then 94 raw bytes without tags: font name (32 bytes, a length
// byte and at most 31 characters), font height (signed 16-bit), font style (1 byte: bit 0 bold,
// bit 1 italic, bit 2 underline, bit 3 strike-out), colour (4 bytes, $00BBGGRR), X and Y (signed
// 16-bit each), label text (51 bytes, a length byte and at most 50 characters).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QFont>

#include "core/model/Bauteil.h"

namespace nemrix {

// The label's font as the record stores it.
struct TTextFont {
    static constexpr uint8_t kBold = 1;
    static constexpr uint8_t kItalic = 2;
    static constexpr uint8_t kUnderline = 4;
    static constexpr uint8_t kStrikeOut = 8;

    std::string Name = "Arial";
    // Board units; negative: character height, positive: cell height. A new label's font has
    // size 20 at 96 pixels per inch: height -27.
    int16_t Height = -27;
    uint8_t Style = 0;
    uint32_t Color = 0;  // $00BBGGRR, black

    // A font for drawing in board units (pixel size = |Height|, at least 1).
    QFont ToQFont() const;
};

class TText : public TBauteil {
    NEMRIX_CLASS(TText, TBauteil)

public:
    static constexpr std::size_t kTextLength = 50;      // ShortString[50]
    static constexpr std::size_t kFontNameLength = 31;  // ShortString[31]
    static constexpr std::size_t kRawRecordSize = 94;

    TText();

    // Fields in declared order.
    int HelpContext = 0;
    std::string LabelText = "Text";
    int16_t TextWidth = 200;   // updated by every paint and Measure: text width + 30
    int16_t TextHeight = 200;  // updated by every paint and Measure: text height
    std::function<void(TText* sender)> OnNeuZeichnen;  // the board redraws the label
    TTextFont LabelFont;

    // TBauteil overrides.
    void Paint(QPainter* canvas) override;
    bool HitTest(QPoint devicePoint, QPainter* canvas) override;
    void MoveBy(int dx, int dy) override;
    void GetOuterRect(TRect& rect) const override;
    int EditProperties() override;
    std::string GetHintText() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // TextWidth and TextHeight taken from the text in its font now, as a paint takes them (a
    // change of the text or the font shows in the label's area at once).
    void Measure();
    // The area the label took when it was last painted (empty before its first paint): a redraw
    // after a change covers it too, so that no piece of an old, wider frame stays.
    const TRect& PaintedArea() const { return paintedArea_; }

    // The 94 raw bytes of the record.
    std::array<uint8_t, kRawRecordSize> RawRecord() const;
    void SetRawRecord(const std::array<uint8_t, kRawRecordSize>& raw);

private:
    // The text as last laid out in its font: made anew when the text, the font or the font
    // database has changed since.
    struct TLayout;
    const TLayout& Layout();
    std::shared_ptr<const TLayout> layout_;
    // The area has been taken from the text (by a paint or Measure) at least once.
    bool measured_ = false;
    TRect paintedArea_{};
};

}  // namespace nemrix
