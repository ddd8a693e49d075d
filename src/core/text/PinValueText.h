#pragma once
// Conversions between pin values (volts) and their texts.
#include <string>
#include <utility>

namespace nemrix {

// Replaces every "." and then every "," by the locale's decimal separator.
std::string LocalizeDecimalSeparator(const std::string& text);
// The same with the separator given (the locale's, read once for many texts).
std::string LocalizeDecimalSeparator(const std::string& text, const std::string& separator);
// General format with 8 significant digits, then localized.
std::string ValueToText(long double value);
// "$" hexadecimal, "TRUE"/"FALSE" anywhere, else the first decimal number run in the text (0 when
// that number lies beyond the double range).
long double TextToValue(const std::string& text);
long double TextToPinValue(const std::string& text);

// The general number format with "." as the point, not localized: at most `precision`
// significant digits (1 to 18) in the shortest form; scientific ("1.5E+0012") when the integer
// part has more than `precision` digits or the magnitude is below 0.00001, the exponent with
// its sign and at least `minExponentDigits` digits.
std::string FormatGeneral(long double value, int precision, int minExponentDigits);

// The standard 23-character text of an extended value: a sign position (a blank, or "-" for a
// negative value), one digit, ".", 14 digits, "E", the exponent's sign and 4 exponent digits; the
// mantissa rounded to nearest at 15 significant digits, "." as the point whatever the locale
// (10 gives " 1.00000000000000E+0001"). Infinities and NaN give "+Inf", "-Inf" and "Nan", right
// aligned in the 23 characters.
std::string StandardRealText(long double value);

// A number that a dialog row shows and edits as text. The row is bound to Text; Value gives the
// number back: the very number the row was given while its text is the one it was shown with (a
// dialog confirmed without editing never rounds a number to the digits of its text), else the
// edited text read by the given reader (TextToValue, TextToPinValue, the element's TextToFloat).
class TValueText {
public:
    using TReader = long double (*)(const std::string&);
    TValueText(long double value, std::string text) : Text(text), value_(value), shown_(std::move(text)) {}
    std::string Text;
    bool Edited() const { return Text != shown_; }
    long double Value(TReader read) const { return Edited() ? read(Text) : value_; }

private:
    long double value_;
    std::string shown_;
};

}  // namespace nemrix
