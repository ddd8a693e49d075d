#pragma once
// TKitCurrencySettings: how the mask edit writes a money amount and reads it back. Amounts are
// 64-bit fixed-point numbers with four decimals (12.5 is 125000).
//
// In the two patterns "1" and the two characters after it stand for the number, the character
// 164 ("\xA4") for Symbol; every other character is literal. Texts are Windows-1252.
#include <cstdint>
#include <string>

#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitCurrencyMode { cmSystem, cmUser };

class TKitCurrencySettings : public TKitObject {
    Q_OBJECT
public:
    // Group size 3, then the locale's settings.
    explicit TKitCurrencySettings(QObject* parent = nullptr);

    TKitCurrencyMode SystemDefaults() const { return mode_; }
    // Switching to cmSystem reads the locale's settings again.
    void SetSystemDefaults(TKitCurrencyMode value);
    // 0 PositiveFormatStr, 1 NegativeFormatStr, 2 Symbol.
    const std::string& GetStr(int index) const;
    void SetStr(int index, const std::string& value);
    const std::string& PositiveFormatStr() const { return GetStr(0); }
    const std::string& NegativeFormatStr() const { return GetStr(1); }
    const std::string& Symbol() const { return GetStr(2); }

    int GroupSize = 3;
    int Digits = 2;
    // '\0': none.
    char ThousandsChar = ',';
    char DecimalChar = '.';

    // From the locale service: symbol, the two patterns, grouping, digits and separators.
    void ReadSystemSettings();
    // The mode through its setter; in cmUser also symbol, digits, separators and patterns.
    void Assign(const TKitObject* source) override;

    std::string CurrencyToText(int64_t value, bool zeroIsNegative = false) const;
    // 0 for an empty or unreadable text; parentheses do not make an amount negative.
    int64_t TextToCurrency(const std::string& text) const;
    // 1-based position of the first "1" in the pattern for the value's sign; 0 when none.
    int NumberPosition(int64_t value) const;
    // The number without sign: decimals cut to Digits, thousands characters inserted.
    std::string FormatCurrencyNumber(int64_t value) const;

    // The negative pattern of a locale number 0 ... 15; empty for another number.
    static std::string NegativePattern(int number);
    static std::string PositivePattern(int number);

private:
    TKitCurrencyMode mode_ = TKitCurrencyMode::cmSystem;
    std::string strings_[3];
};

}  // namespace nemrix
