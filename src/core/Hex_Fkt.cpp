/*
 * Converts between byte sequences and their written form. ParseByteString splits a text into
 * quoted strings, "$" hexadecimal items and decimal items, leaving the numbers to HexToByte and
 * DecToByte; HexBytesLine prints bytes as hexadecimal pairs.
 */
#include "core/Hex_Fkt.h"

namespace nemrix {

// The text "AB" $0D 10, quotes included, yields 41 42 0D 0A in hexadecimal. Number items end only
// at a blank or the end of the text.
std::vector<uint8_t> ParseByteString(const std::string& text) {
    std::vector<uint8_t> bytes;
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto itemEnd = [&](std::size_t from) {
        const std::size_t blank = text.find(' ', from);
        return blank == std::string::npos ? n : blank;
    };
    while (i < n) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            // An unclosed quote takes the rest of the text; i then becomes n + 1, which ends the
            // loop.
            if (close == std::string::npos) close = n;
            for (std::size_t k = i + 1; k < close; ++k) bytes.push_back(static_cast<uint8_t>(text[k]));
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
        // Other characters are skipped and reading stops after two digits: "1FF" gives 0x1F, and
        // no digits give 0.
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
        // Returning at once also keeps value from overflowing on long digit runs: "256" gives 0.
        if (value > 255) return 0;
    }
    return static_cast<uint8_t>(value);
}

std::string HexBytesLine(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        // Each byte takes three characters, blank first: 0D 0A becomes " 0D 0A".
        line += ' ';
        line += kDigits[HiNibble(b)];
        line += kDigits[LoNibble(b)];
    }
    return line;
}

}  // namespace nemrix
