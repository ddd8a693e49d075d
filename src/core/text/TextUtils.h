#pragma once
// Small operations on byte-string texts shared across subsystems.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace nemrix {

// Replaces the first occurrence of find in text by replacement; true when find occurred (an empty
// find occurs nowhere).
bool ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement);

// The number conversion's error: "'<text>' ist kein gültiger Integerwert".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text);
};

// The floating-point overflow message in the program's language.
const char* FloatOverflowText();

// A whole number from its text: decimal digits with an optional sign, blanks around them allowed,
// within the 32-bit range; else EConvertError.
int32_t StrToInt(const std::string& text);

}  // namespace nemrix
