#pragma once
// Conversions between pin values (volts) and their texts.
#include <string>

namespace nemrix {

// Replaces every "." and then every "," by the locale's decimal separator.
std::string LocalizeDecimalSeparator(const std::string& text);
// General format with 8 significant digits, then localized.
std::string ValueToText(long double value);
// "$" hexadecimal, "TRUE"/"FALSE" anywhere, else the first decimal number run in the text.
long double TextToValue(const std::string& text);
long double TextToPinValue(const std::string& text);

// The general number format with "." as the point, not localized: at most `precision`
// significant digits (1 to 18) in the shortest form; scientific ("1.5E+0012") when the integer
// part has more than `precision` digits or the magnitude is below 0.00001, the exponent with
// its sign and at least `minExponentDigits` digits.
std::string FormatGeneral(long double value, int precision, int minExponentDigits);

}  // namespace nemrix
