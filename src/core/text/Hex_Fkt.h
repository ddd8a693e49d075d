#pragma once
// The byte-string notation in which users type byte sequences (frames of prefix and suffix bytes,
// sync bytes, the sequences of the COM sequence sender): items separated by blanks.
//   "text"   every character up to the closing quote is one byte, blanks included; without a
//            closing quote the rest of the text
//   $hh      HexToByte of the characters up to the next blank
//   other    DecToByte of the characters up to the next blank
// Every byte the text gives is returned: no text is cut to a buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix {

std::vector<uint8_t> ParseByteString(const std::string& text);
// Keeps the characters 0-9, A-F, a-f in their order and reads the first two of them as a
// hexadecimal number; 0 when there is none.
uint8_t HexToByte(const std::string& text);
// Keeps the digits 0-9 in their order and reads them as a decimal number; 0 when there is none or
// the number is above 255 (any number of digits).
uint8_t DecToByte(const std::string& text);
// Reads the four rightmost characters of the text as hexadecimal digits (other characters count
// as 0); characters further left are ignored.
uint16_t HexToWord(const std::string& text);
// "0378": 4 upper-case hexadecimal digits.
std::string WordToHex4(uint16_t value);

inline uint8_t HiNibble(uint8_t b) { return static_cast<uint8_t>(b >> 4); }
inline uint8_t LoNibble(uint8_t b) { return static_cast<uint8_t>(b & 15); }

// The preview line of the dialogs: a blank and two upper-case hexadecimal digits per byte.
std::string HexBytesLine(const std::vector<uint8_t>& bytes);
// The longest preview line the dialogs show.
constexpr std::size_t kPreviewLineLength = 255;

}  // namespace nemrix
