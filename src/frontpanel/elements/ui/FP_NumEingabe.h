#pragma once
// The numeric input TNumEingabe and the frame it shares with the text input: a kit edit filling
// the element and an apply button at its right edge. The operator types and takes the text over
// with Enter, the button or by leaving the field; a text not yet taken over shows in inverted
// colours (white xor the text colour). Every take-over fires OnSetWert.
//
// Record tail of the numeric input: Integer width, Integer height, raw 8-byte default value, raw
// 4-byte background colour, raw 4-byte text colour. Files before version 43 had a bevel one wider.
#include <functional>
#include <string>

#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitEdit;
class TKitSpeedButton;

class TEditFieldElement : public TFP_Element {
    NEMRIX_CLASS(TEditFieldElement, TFP_Element)

public:
    TEditFieldElement();

    TKitEdit& Edit() const { return *edit_; }
    TKitSpeedButton& ApplyButton() const { return *button_; }
    std::string EditText() const;
    void SetEditText(const std::string& text);
    uint32_t TextColor() const { return textColor_; }
    void SetTextColor(uint32_t colour);
    bool ClearOnNextKey() const { return clearOnNextKey_; }
    std::function<void()> OnSetWert;

    // The take-over.
    virtual void Apply() = 0;

    void SetHintergrundFarbe(int32_t colour) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void PaintToBitmap(QImage& bitmap) override;

protected:
    // A text changed but not yet taken over: inverted colours.
    void MarkEdited();
    // The colours of a taken-over text.
    void RestoreColours();
    void FireSetWert();
    void SetClearOnNextKey(bool on) { clearOnNextKey_ = on; }
    // A key that edits the text (a typed character, Backspace, Del, a paste) clears it first when
    // the flag is set.
    virtual bool ClearsOnKey() const { return true; }
    void FitFont();
    void resizeEvent(QResizeEvent* event) override;

    uint32_t textColor_ = 0xFFFF00;

private:
    // What a key that edits the text does first: clears it where the flag says so, and the flag.
    void StartNewText();

    bool clearOnNextKey_ = true;
    TKitEdit* edit_;
    TKitSpeedButton* button_;
};

class TNumEingabe : public TEditFieldElement, public TNumInputOps {
    NEMRIX_CLASS(TNumEingabe, TEditFieldElement)

public:
    TNumEingabe();

    double Vorgabe = 0.0;

    // Value from the edit text, the text shown back normalised, OnSetWert, colours restored.
    void Apply() override;
    void HotkeyAction(THotkey* sender);

    // ---- TNumInputOps
    void SetOnSetWert(std::function<void()> handler) override { OnSetWert = std::move(handler); }
    void ApplyValue() override { Apply(); }
    double Value() const override { return value_; }
    std::string EditText() const override { return TEditFieldElement::EditText(); }

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void SetWebValue(const std::string& text) override;

private:
    // Shows the value, fires OnSetWert and takes it over.
    void ShowAndApply();
    double value_ = 0.0;
};

}  // namespace nemrix
