#pragma once
// TBeschriftung: a text label on a front panel. One line of at most 60 characters in a font of its
// own, left, right or centred, vertically centred and clipped inside the frame; the background
// follows the panel.
//
// Record tail: font name (short string of 31); raw int16 font height (negative: pixels); raw byte
// style bits (1 bold, 2 italic, 4 underline, 8 strike-out); raw 4-byte font colour; raw 4-byte
// alignment (0 left, 1 right, 2 centre; read from version 3 on); text (short string of 60); raw
// int16 width and height.
#include <QFont>
#include <cstdint>
#include <string>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TBeschriftung : public TFP_Element {
    NEMRIX_CLASS(TBeschriftung, TFP_Element)

public:
    enum TLabelAlignment { laLeft = 0, laRight = 1, laCenter = 2 };
    static constexpr std::size_t kMaxText = 60;
    static constexpr std::size_t kFontNameLength = 31;

    TBeschriftung();

    const std::string& Text() const { return text_; }
    // Windows-1252; cut to 60 characters.
    void SetText(const std::string& text);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);  // only 0, 1, 2 are taken

    // The font as stored: the name the file gives (drawn with its stand-in), the height (negative:
    // pixels, positive: cell height), style bits and colour.
    std::string FontName = "Arial";
    int FontHeight = -12;  // 9 points at 96 pixels per inch
    uint8_t FontStyle = 0;
    int32_t FontColor = 0;
    // The font drawn.
    QFont LabelFont() const;
    // Takes name, size and style of a font edited in a dialog; an unchanged family keeps the
    // stored name.
    void TakeFont(const QFont& font);

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    bool IsPublished() const override { return false; }

private:
    std::string text_ = "Text";
    int alignment_ = laLeft;
};

}  // namespace nemrix
