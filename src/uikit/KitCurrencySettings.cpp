/*
 * Formats and parses currency amounts held as 64-bit integers in ten-thousandths, with patterns,
 * symbol and separators taken from the system or set by the user. ReadSystemSettings turns locale
 * numbers into pattern strings, and CurrencyToText fills the pattern for the sign with the symbol
 * and the digits from FormatCurrencyNumber. TextToCurrency goes the other way by picking digits
 * out of the text, so it does not depend on the patterns.
 */
#include "uikit/KitCurrencySettings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "uikit/KitSysQuery.h"

namespace nemrix {

namespace {

// Stands in a pattern where the symbol goes; the three characters "1,1" stand for the number.
constexpr char kSymbolMark = '\xA4';

// Text after the leading digits is ignored; the fallback serves when there are no digits to read.
int NumberOr(const std::string& text, int fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return fallback;
    return int(v);
}

}  // namespace

std::string TKitCurrencySettings::NegativePattern(int number) {
    // The literals are split after \xA4 because a hex escape takes in every hex digit that
    // follows, and the 1 would become part of it.
    static const char* const kPatterns[16] = {
        "(\xA4" "1,1)", "-\xA4" "1,1", "\xA4-1,1", "\xA4" "1,1-", "(1,1\xA4)", "-1,1\xA4", "1,1-\xA4", "1,1\xA4-",
        "-1,1 \xA4", "-\xA4 1,1", "1,1 \xA4-", "\xA4 1,1-", "\xA4 -1,1", "1,1- \xA4", "(\xA4 1,1)", "(1,1 \xA4)",
    };
    return number >= 0 && number < 16 ? kPatterns[number] : std::string();
}

std::string TKitCurrencySettings::PositivePattern(int number) {
    static const char* const kPatterns[4] = {("\xA4" "1,1"), "1,1\xA4", "\xA4 1,1", "1,1 \xA4"};
    return number >= 0 && number < 4 ? kPatterns[number] : std::string();
}

TKitCurrencySettings::TKitCurrencySettings(QObject* parent) : TKitObject(parent) {
    GroupSize = 3;
    ReadSystemSettings();
}

// Index 0 is the positive pattern, 1 the negative one and 2 the symbol; another index gives a
// static empty string, so the reference stays valid.
const std::string& TKitCurrencySettings::GetStr(int index) const {
    static const std::string empty;
    return index >= 0 && index < 3 ? strings_[index] : empty;
}

void TKitCurrencySettings::SetStr(int index, const std::string& value) {
    if (index < 0 || index >= 3 || strings_[index] == value) return;
    strings_[index] = value;
    NotifyChanged();
}

void TKitCurrencySettings::SetSystemDefaults(TKitCurrencyMode value) {
    if (value == mode_) return;
    mode_ = value;
    // Entering system mode overwrites the current values; leaving it keeps them as the starting
    // point for the user's own.
    if (mode_ == TKitCurrencyMode::cmSystem) ReadSystemSettings();
}

void TKitCurrencySettings::ReadSystemSettings() {
    strings_[2] = SysLocaleString(13);
    // The fallback -1 lies outside the table and gives an empty pattern, so an unreadable setting
    // leaves the present pattern in place.
    const std::string negative = NegativePattern(NumberOr(SysLocaleString(8), -1));
    if (!negative.empty()) strings_[1] = negative;
    const std::string positive = PositivePattern(NumberOr(SysLocaleString(2), -1));
    if (!positive.empty()) strings_[0] = positive;
    const std::string grouping = SysLocaleString(20);
    // Only the first group counts: "3;0" gives 3. Without a semicolon find returns npos and the
    // whole text is used.
    GroupSize = NumberOr(grouping.substr(0, grouping.find(';')), 3);
    Digits = NumberOr(SysLocaleString(1), 2);
    const std::string decimal = SysLocaleString(15);
    // '\0' means that there is no such character; of a longer separator only the first byte is
    // used.
    DecimalChar = decimal.empty() ? '\0' : decimal[0];
    const std::string thousands = SysLocaleString(25);
    ThousandsChar = thousands.empty() ? '\0' : thousands[0];
}

void TKitCurrencySettings::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitCurrencySettings*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    SetSystemDefaults(other->mode_);
    // Only user settings are copied value by value; in another mode this object keeps the values
    // it holds.
    if (mode_ != TKitCurrencyMode::cmUser) return;
    strings_[0] = other->strings_[0];
    strings_[1] = other->strings_[1];
    strings_[2] = other->strings_[2];
    Digits = other->Digits;
    DecimalChar = other->DecimalChar;
    ThousandsChar = other->ThousandsChar;
    NotifyChanged();
}

// Gives the digits without a sign, which comes from the pattern. With two digits, groups of three
// and the separators ',' and '.', 12345678 splits into 1234 and 5678 and gives "1,234.56".
std::string TKitCurrencySettings::FormatCurrencyNumber(int64_t value) const {
    // The magnitude in unsigned arithmetic, so that the smallest amount has one too.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string whole = std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    // Restores the leading zeros lost in the conversion: 10050 leaves 50, which must read "0050",
    // or 1.005 would turn into 1.50.
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();  // the shortest notation
    const int digits = std::max(0, Digits);
    if (int(fraction.size()) > digits) fraction.resize(size_t(digits));                 // cut, not rounded
    while (int(fraction.size()) < digits) fraction += '0';
    if (ThousandsChar != '\0' && GroupSize > 0) {
        // Goes from right to left, so an insertion does not shift the places still to come:
        // "1234567" is split at 4 and then at 1.
        for (int at = int(whole.size()) - GroupSize; at > 0; at -= GroupSize) whole.insert(size_t(at), 1, ThousandsChar);
    }
    if (digits > 0) return whole + (DecimalChar != '\0' ? std::string(1, DecimalChar) : std::string()) + fraction;
    return whole;
}

std::string TKitCurrencySettings::CurrencyToText(int64_t value, bool zeroIsNegative) const {
    const bool negative = value < 0 || (value == 0 && zeroIsNegative);
    const std::string& pattern = negative ? strings_[1] : strings_[0];
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '1') {
            out += FormatCurrencyNumber(value);
            // With the loop's own step this passes over all of "1,1", so the comma of the
            // placeholder is not printed.
            i += 2;
        } else if (pattern[i] == kSymbolMark) {
            out += strings_[2];
        } else {
            out += pattern[i];
        }
    }
    return out;
}

int64_t TKitCurrencySettings::TextToCurrency(const std::string& text) const {
    if (text.empty()) return 0;
    std::string rest = text;
    if (!strings_[2].empty()) {
        const size_t at = rest.find(strings_[2]);
        // The symbol goes first, since it may itself contain the decimal character or a minus.
        if (at != std::string::npos) rest.erase(at, strings_[2].size());
    }
    int minus = 0;
    std::string number;
    for (char c : rest) {
        // Minus signs count wherever they stand, and an odd number makes the amount negative.
        // Other characters, such as thousands separators and spaces, are dropped.
        if (c == '-') ++minus;
        if (std::isdigit(static_cast<unsigned char>(c))) number += c;
        else if (c == DecimalChar && c != '\0') number += '.';
    }
    if (number.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    // A second decimal character stops strtod early and gives 0. The limit lies just below the
    // largest int64_t, so the rounded amount fits.
    if (end != number.c_str() + number.size() || !std::isfinite(v) || std::fabs(v) * 10000.0 > 9.2e18) return 0;
    const int64_t amount = std::llround(v * 10000.0);
    return minus % 2 == 1 ? -amount : amount;
}

// Counts from 1 within the pattern, not the finished text, where the symbol may be longer than its
// mark: "\xA4 1,1" gives 3. The result is 0 if the pattern has no number.
int TKitCurrencySettings::NumberPosition(int64_t value) const {
    const std::string& pattern = value >= 0 ? strings_[0] : strings_[1];
    const size_t at = pattern.find('1');
    return at == std::string::npos ? 0 : int(at) + 1;
}

}  // namespace nemrix
