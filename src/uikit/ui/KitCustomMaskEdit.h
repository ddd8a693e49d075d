#pragma once
// TKitCustomMaskEdit: the entry rules between the single-line edit and the spin edits, in their
// integer kind: only the digits of the radix reach the text, the "-" key toggles the sign, a
// unit suffix behind the number is protected from typing and deleting, and the number is read
// back with a validation event for text that is no number.
#include <cstdint>

#include "uikit/KitCurrencySettings.h"
#include "uikit/KitDateFormat.h"
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {

class TKitCustomMaskEdit : public TKitCustomEdit {
    Q_OBJECT
public:
    explicit TKitCustomMaskEdit(QWidget* parent = nullptr);

    int Radix() const { return radix_; }
    void SetRadix(int value);
    const QString& Suffix() const { return suffix_; }
    // Keeps the number part and puts the new suffix behind it.
    void SetSuffix(const QString& value);
    TKitCurrencySettings* CurrencySettings() const { return currency_; }
    TKitDateFormat* DateFormat() const { return dateFormat_; }

    // The text without its suffix.
    QString NumberText() const;
    // The number shown: 0 for an empty text; text that is no number calls DoValidationError and
    // gives 0; a number beyond 32 bits saturates.
    int GetIntValue();
    // The same reading without the validation event; false when the text is no number.
    bool ReadIntValue(int64_t& value) const;
    // The value in the radix followed by the suffix.
    void SetIntText(int64_t value);

    TNotifyEvent OnValidationError;

    // The stored "DateTime" value: always 0 in the integer kind.
    long double DateTime() const { return 0.0L; }

protected:
    virtual void DoValidationError();
    bool IsRadixDigit(QChar c) const;
    void TypeChar(QChar key) override;
    void FilterInsert(int start, QString& text) override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void FocusLeft() override;
    void TakeTypedValue() override;
    // The sign key: removes or adds the "-".
    void ToggleSign();
    // Keeps a selection that reaches into the suffix inside the number part.
    void CutSelectionToNumber();
    int NumberLength() const { return TextLength() - int(suffix_.size()); }

private:
    int radix_ = 10;
    QString suffix_;
    TKitCurrencySettings* currency_;
    TKitDateFormat* dateFormat_;
};

}  // namespace nemrix
