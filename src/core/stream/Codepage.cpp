#include "core/stream/Codepage.h"

#include <array>

namespace nemrix {

namespace {

// Unicode of the bytes 0x80-0x9F. The five bytes Windows-1252 leaves open (81 8D 8F 90 9D) stand
// for the C1 control characters of the same number, as Windows converts them.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ByteToUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHighBlock[b - 0x80];
    return b;
}

// One Unicode code point to its Windows-1252 byte, '?' when there is none.
char UnicodeToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
        if (kHighBlock[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at text[i], advancing i. Malformed input yields U+FFFD and consumes the
// longest prefix that could have started a valid sequence (at least one byte).
char32_t DecodeUtf8(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;        // no overlong forms
        if (b0 == 0xED) hi = 0x9F;        // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;        // nothing above U+10FFFF
    } else {
        ++i;
        return 0xFFFD;
    }
    std::size_t k = i + 1;
    for (int n = 0; n < need; ++n, ++k) {
        if (k >= text.size()) {
            i = k;
            return 0xFFFD;
        }
        const unsigned char b = byte(k);
        const unsigned char min = (n == 0) ? lo : 0x80;
        const unsigned char max = (n == 0) ? hi : 0xBF;
        if (b < min || b > max) {
            i = k;  // the offending byte starts the next character
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i = k;
    return cp;
}

}  // namespace

std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) out += UnicodeToByte(DecodeUtf8(utf8, i));
    return out;
}

std::string Cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char b : text) AppendUtf8(out, ByteToUnicode(b));
    return out;
}

std::string Utf16ToCp1252(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            ++i;  // a pair is one character, and none of them is in the code page
            out += '?';
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += '?';
        } else {
            out += UnicodeToByte(u);
        }
    }
    return out;
}

std::u16string Cp1252ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char b : text) out += ByteToUnicode(b);
    return out;
}

QString FromCp1252(const std::string& text) {
    // Written in place: a table of many megabytes goes to the clipboard this way.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = ByteToUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) to[i] = table[from[i]];
    return out;
}

std::string ToCp1252(const QString& text) {
    const std::u16string u16(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size()));
    return Utf16ToCp1252(u16);
}

std::string AnsiUpperCase(const std::string& text) {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const QChar unicode(ByteToUnicode(static_cast<unsigned char>(c)));
            const char32_t upper = unicode.toUpper().unicode();
            const char back = UnicodeToByte(upper);
            // '?' stands for "none" unless the capital really is '?'.
            t[static_cast<std::size_t>(c)] = (back != '?' || upper == U'?') ? back : static_cast<char>(c);
        }
        return t;
    }();
    std::string out = text;
    for (char& c : out) c = table[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace nemrix
