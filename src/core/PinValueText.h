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

}  // namespace nemrix
