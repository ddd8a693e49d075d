#pragma once
// The text input TFP_Str_Edit: the numeric input's frame with the typed text, unchanged, as its
// value; after a take-over the text stays for further editing.
//
// Record tail: Integer width, Integer height, String default text, raw 4-byte background colour,
// raw 4-byte text colour. Files before version 43 had a bevel one wider.
#include "frontpanel/elements/ui/FP_NumEingabe.h"

namespace nemrix {

// The text input: the same frame with the unchanged text as value.
class TFP_Str_Edit : public TEditFieldElement, public TStrEditOps {
    NEMRIX_CLASS(TFP_Str_Edit, TEditFieldElement)

public:
    TFP_Str_Edit();

    std::string Vorgabe;

    void Apply() override;
    void HotkeyAction(THotkey* sender);

    // ---- TStrEditOps
    void SetOnSetWert(std::function<void()> handler) override { OnSetWert = std::move(handler); }
    void ApplyText() override { Apply(); }
    const std::string& TextValue() const override { return valueText_; }

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void SetWebValue(const std::string& text) override;

protected:
    bool ClearsOnKey() const override { return false; }

private:
    void ShowAndApply(const std::string& text);
    std::string valueText_;
};

}  // namespace nemrix
