#pragma once
// TTastatur: the ASCII input field. The operator types into a borderless text field; the element
// keeps the code page's code of the last typed character in LastChar, and KeyHeld from a key
// press in the field until a key is released there. A character the code page cannot hold counts
// as "?". The typed text itself is never stored.
//
// Record tail: Integers width and height, String font name, Integer font height, raw byte font
// style (bold 1, italic 2, underline 4, strike-out 8), raw 4-byte font colour and background
// colour (each applied only when not negative).
#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <string>

#include "frontpanel/elements/SelectionFaces.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// The text field: reports typed characters and key releases.
class TKeyField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKeyField(QWidget* parent);
    std::function<void(const QString& text)> OnKeyPress;
    std::function<void()> OnKeyUp;
    std::function<void()> OnDblClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TTastatur : public TFP_Element, public TKeyboardFace {
    NEMRIX_CLASS(TTastatur, TFP_Element)

public:
    TTastatur();

    TKeyField& Field() const { return *field_; }
    uint8_t LastChar = 0;
    bool KeyHeld = false;

    std::string FontName = "MS Sans Serif";
    int FontHeight = -11;  // negative: character height in pixels; positive: cell height
    uint8_t FontStyle = 0;
    int32_t FontColor() const { return fontColor_; }
    void SetFontColor(int32_t colour);
    // The text field shows the font.
    void ApplyFont();

    // A typed character (its key-press text): LastChar and KeyHeld.
    void KeyPress(const QString& text);
    void KeyUp() { KeyHeld = false; }
    void HotkeyAction(THotkey* sender);

    // TKeyboardFace
    uint8_t LastCharCode() const override { return LastChar; }
    bool IsKeyHeld() const override { return KeyHeld; }
    void ClearText() override;

    void SetHintergrundFarbe(int32_t colour) override;
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return true; }
    int EditProperties() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AlignField();
    void ApplyColours();

    TKeyField* field_ = nullptr;
    int32_t fontColor_ = 0x000000;
    int32_t fieldColor_ = 0xFFFFFF;
};

}  // namespace nemrix
