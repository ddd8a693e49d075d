#pragma once
// TASCII_Display: a terminal-like text window fed byte by byte. Printable bytes are appended to
// the last line, CR starts a new line (at most 500 lines are kept, the oldest dropped), BS
// deletes, BEL beeps, DC2 clears, LF is ignored. The element keeps its lines as Windows-1252 byte
// strings; a read-only kit memo shows them, brought up to date at the display refresh (or when
// the memo is asked for). The text is never stored.
//
// Record tail: Integers width and height, String font name, Integer font height, raw byte font
// style (bold 1, italic 2, underline 4, strike-out 8), raw 4-byte font colour and memo colour
// (each applied only when not negative).
#include <QFont>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/elements/AsciiFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitMemo;
class TPropScrollbox;

// The font of a text field as its records keep it: name, height (negative: character height in
// pixels; positive: cell height) and style bits (bold 1, italic 2, underline 4, strike-out 8).
QFont TextFieldFont(const std::string& name, int height, uint8_t style);
// Takes a font chosen in a property dialog (`before` is what the dialog started with).
void TakeDialogFont(const QFont& font, const QFont& before, std::string& name, int& height, uint8_t& style);
// The look rows of a text field's property dialog: heading "Farbe", "Text", "Hintergrund" (only
// with a background of its own), heading "Schriftart", "Schriftart", "Stil". The rows edit the
// fields; they must live until the dialog has closed.
struct TTextFieldRows {
    int32_t Text = 0;
    int32_t Background = 0;
    QFont Font;
    QFont Before;
    bool OwnBackground = false;
    TTextFieldRows(TFP_Element& element, int32_t text, const QFont& font);
    void Add(TPropScrollbox& page);
};
// The record tail of a text field: size, font and two colours.
struct TTextFieldTail {
    int Width = 0, Height = 0;
    std::string FontName;
    int FontHeight = 0;
    uint8_t FontStyle = 0;
    int32_t FontColor = 0, Background = 0;
    void Write(TWriter& writer) const;
    // Negative sizes read as 0; the style keeps its four bits.
    static TTextFieldTail Read(TReader& reader);
};

class TASCII_Display : public TFP_Element, public TAsciiFace {
    NEMRIX_CLASS(TASCII_Display, TFP_Element)

public:
    static constexpr std::size_t kMaxLines = 500;

    TASCII_Display();

    // The memo, showing the lines as they are now.
    TKitMemo& Memo() const;
    const std::vector<std::string>& Lines() const { return lines_; }
    void PutChar(uint8_t code) override;
    void ClearText() override;
    void HotkeyAction(THotkey* sender);

    std::string FontName = "MS Sans Serif";
    int FontHeight = -11;  // negative: character height in pixels; positive: cell height
    uint8_t FontStyle = 0;
    int32_t FontColor() const { return fontColor_; }
    void SetFontColor(int32_t colour);
    // The memo shows the font.
    void ApplyFont();

    void SetHintergrundFarbe(int32_t colour) override;
    void WriteWebDetails(TWebPage& page) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void RefreshChanged(const QRect& part) override;

private:
    void AlignMemo();
    // The lines from memoDirtyFrom_ on, the lines dropped at the top and a clearing reach the memo.
    void SyncMemo() const;
    void LinesChangedFrom(std::size_t line);

    TKitMemo* memo_ = nullptr;
    std::vector<std::string> lines_;
    // What the memo does not show yet: a clearing, lines dropped at the top since, and the first
    // line (counted in lines_) that differs; npos: none.
    mutable bool memoCleared_ = false;
    mutable std::size_t memoDropped_ = 0;
    mutable std::size_t memoDirtyFrom_ = std::string::npos;
    int32_t fontColor_ = 0x808000;
};

}  // namespace nemrix
