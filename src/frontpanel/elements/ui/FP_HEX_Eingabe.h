#pragma once
// THexInput: the hexadecimal selector. A digit 0 … F (or 0 … 9 in decimal mode) above a "-" and
// a "+" button; buttons, wheel, Page Up/Down, Home/End, hotkeys and the web step it, wrapping at
// both ends. Run start and stop reset it to its default digit (a default above 9 counts as 9 in
// decimal mode).
//
// Record tail: raw 4-byte digit colour, raw 4-byte background colour, Integer default digit,
// from version 3 Boolean decimal mode.
#include <algorithm>
#include <cstdint>

#include "frontpanel/elements/HexFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitSpeedButton;

class THexInput : public TFP_Element, public THexFace {
    NEMRIX_CLASS(THexInput, TFP_Element)

public:
    THexInput();

    int GetStand() const override { return stand_; }
    // Stores the digit; -1 becomes the top digit and the digit past the top becomes 0.
    void SetStand(int value) override;
    char LastDrawnChar() const override { return lastChar_; }
    uint32_t ZeichenFarbe() const { return zeichenFarbe_; }
    void SetZeichenFarbe(uint32_t colour);
    bool Decimal() const { return decimal_; }
    void SetDecimal(bool on) { decimal_ = on; }
    int Vorgabe = 0;  // the default digit, 0 … 15
    // The top digit: 9 in decimal mode, else 15.
    int TopDigit() const { return decimal_ ? 9 : 15; }

    // The buttons' click handlers: the element takes the focus, then one step.
    void StepUp();
    void StepDown();
    TKitSpeedButton& PlusButton() const { return *plus_; }
    TKitSpeedButton& MinusButton() const { return *minus_; }
    int ButtonHeight() const;

    void WheelStep(bool up);
    void KeyDownCode(int key);
    void HotkeyAction(THotkey* sender);

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void SetBisteTransparent(bool on) override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;
    void PaintToBitmap(QImage& bitmap) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Relayout();
    void RecolourCaptions();
    void TakeFocus();
    // The default digit as the mode allows it.
    int DefaultDigit() const { return std::min(Vorgabe, TopDigit()); }

    int stand_ = 0;
    uint32_t zeichenFarbe_ = 0x00FF00;
    bool decimal_ = false;
    char lastChar_ = '0';
    TKitSpeedButton* plus_;
    TKitSpeedButton* minus_;
};

}  // namespace nemrix
