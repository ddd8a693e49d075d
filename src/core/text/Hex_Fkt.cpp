/*
 * Turns typed byte notations into numbers and numbers back into hexadecimal text. ParseByteString
 * cuts its input into items and hands the unquoted ones to HexToByte or DecToByte, while
 * HexBytesLine goes the other way for display. No function here reports bad input: unsuitable
 * characters are skipped or count as 0, so callers always get a result.
 */
#include "core/text/Hex_Fkt.h"

#include <algorithm>

namespace nemrix {

// For example "AB" $0D 300 gives the bytes 41 42 0D 00 in hexadecimal, the last one because 300
// exceeds a byte. An unquoted item always adds exactly one byte, even when it holds no digit.
std::vector<uint8_t> ParseByteString(const std::string& text) {
    std::vector<uint8_t> bytes;
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto itemEnd = [&](std::size_t from) {
        // Only the blank ends an item. A tab stays inside it and is skipped by the digit readers,
        // so 1, tab, 2 reads as 12.
        const std::size_t blank = text.find(' ', from);
        return blank == std::string::npos ? n : blank;
    };
    while (i < n) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) close = n;
            for (std::size_t k = i + 1; k < close; ++k) bytes.push_back(static_cast<uint8_t>(text[k]));
            // The next item may follow the closing quote without a blank. With no closing quote i
            // becomes n + 1, which ends the loop.
            i = close + 1;
        } else if (c == '$') {
            const std::size_t end = itemEnd(i + 1);
            bytes.push_back(HexToByte(text.substr(i + 1, end - i - 1)));
            i = end;
        } else {
            const std::size_t end = itemEnd(i);
            bytes.push_back(DecToByte(text.substr(i, end - i)));
            i = end;
        }
    }
    return bytes;
}

uint8_t HexToByte(const std::string& text) {
    int value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) continue;
        value = value * 16 + d;
        if (++digits == 2) break;
    }
    return static_cast<uint8_t>(value);
}

uint8_t DecToByte(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        value = value * 10 + (c - '0');
        // Leaving at once also keeps value from overflowing on long digit runs.
        if (value > 255) return 0;
    }
    return static_cast<uint8_t>(value);
}

std::string HexBytesLine(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        line += ' ';
        line += kDigits[HiNibble(b)];
        line += kDigits[LoNibble(b)];
    }
    return line;
}

uint16_t HexToWord(const std::string& text) {
    uint16_t result = 0;
    const std::size_t n = std::min<std::size_t>(text.size(), 4);
    for (std::size_t k = 0; k < n; ++k) {
        // Counts from the right end, so k is also the digit's place: 12G4 gives 1204 hexadecimal,
        // with the G as 0.
        const char c = text[text.size() - 1 - k];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        result = static_cast<uint16_t>(result + (digit << (4 * k)));
    }
    return result;
}

std::string WordToHex4(uint16_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    // Fills from the right because the lowest nibble comes off first; small values keep their
    // leading zeros.
    for (int k = 3; k >= 0; --k) {
        text[static_cast<std::size_t>(k)] = kDigits[value & 0xF];
        value = static_cast<uint16_t>(value >> 4);
    }
    return text;
}

}  // namespace nemrix
