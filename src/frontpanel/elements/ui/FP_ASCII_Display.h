#pragma once
// TASCII_Display: a terminal-like text window fed byte by byte. Printable bytes are appended to
// the last line, CR starts a new line (at most 500 lines are kept, the oldest dropped), BS
// deletes, BEL beeps, DC2 clears, LF is ignored. The element keeps its lines as Windows-1252 byte
// strings and shows them in a read-only kit memo filling it (wrapped at its width, with the
// kit's scroll bars when they do not fit, its selection, copy keys and context menu). The step
// only stores the bytes (TAsciiStepBytes); the element takes them at the display refresh and
// hands the memo the lines that changed: a new line added at the end, the oldest deleted, the
// last one replaced. The text is never stored.
//
// Record tail: Integers width and height, String font name, Integer font height, raw byte font
// style (bold 1, italic 2, underline 4, strike-out 8), raw 4-byte font colour and field colour
// (each applied only when not negative).
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/elements/AsciiFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TPropScrollbox;
class TKitMemo;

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

    // The text field; what it shows is brought up to date at the refresh.
    TKitMemo& Memo() const { return *memo_; }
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
    // The memo takes what changed since the last refresh.
    void ShowChanges();
    void LinesChangedFrom(std::size_t line);
    // The bytes the step left, taken in order (the lines as if each had come through PutChar).
    void TakeStepBytes() const;
    void PutByte(uint8_t code);
    void ClearLines();

    TKitMemo* memo_ = nullptr;
    TStepValue<TAsciiStepBytes> stepBytes_{this, TAsciiStepBytes{}};
    std::vector<std::string> lines_;
    long long dropped_ = 0;
    // What the memo does not show yet: a clearing, lines dropped at the top since, and the first
    // line (counted in lines_) that differs; npos: none.
    bool viewCleared_ = false;
    std::size_t viewDropped_ = 0;
    std::size_t viewDirtyFrom_ = std::string::npos;
    int32_t fontColor_ = 0x808000;
    int32_t fieldColor_ = 0x09EAB7;
    QFont textFont_;
};

}  // namespace nemrix
