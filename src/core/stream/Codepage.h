#pragma once
// Windows-1252 is the code page of every engine text. Conversions to and from Unicode; a
// character without a Windows-1252 mapping becomes "?".
#include <QString>
#include <string>

namespace nemrix {

std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& text);
std::string Utf16ToCp1252(const std::u16string& utf16);
std::u16string Cp1252ToUtf16(const std::string& text);
QString FromCp1252(const std::string& text);   // for the GUI
std::string ToCp1252(const QString& text);     // from the GUI

// Every character replaced by its upper-case letter of the code page, one byte for one: a letter
// whose capital is not in the code page, or takes more than one character ("\xDF"), stays as it
// is, so the text keeps its length and positions.
std::string AnsiUpperCase(const std::string& text);

}  // namespace nemrix
