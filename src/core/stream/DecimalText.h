#pragma once
// Decimal number texts as every reader of the program takes them: from dialogs, settings files,
// recorder files, web forms and device replies. A number is an optional sign, digits with an
// optional point and fraction (at least one digit), and an optional exponent ("e" or "E", an
// optional sign, digits), with "." as the point. Only finite numbers within the double range
// count: "nan", "inf", "infinity" (in any case), hexadecimal forms and magnitudes beyond about
// 1.8e308 are not numbers, so that no reader ever hands a non-finite value to a pin, a range or
// a record. Numbers too small for the double range read as the nearest value (down to 0).
#include <string_view>

namespace nemrix {

// The whole text as a number (no blanks around it). False, with value untouched, when the text is
// not a number of the form above.
bool ParseDecimal(std::string_view text, long double& value);

// Whether a computed value may stand for a number: finite and within the double range.
bool IsDecimalValue(long double value);

}  // namespace nemrix
