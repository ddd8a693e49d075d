/*
 * Converts pin values to text and back. Digits are produced and read by the C library under a
 * fixed "C" locale, and the user's decimal separator enters only as a last step, in ValueToText
 * through LocalizeDecimalSeparator. Reading goes through TextToValue, which tries a $ number, then
 * the words TRUE and FALSE, then the first run of number characters, and takes comma and point
 * alike. StandardRealText stands apart: fixed width and never localized.
 */
#include "core/text/PinValueText.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "core/stream/DecimalText.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

// The "C" locale, so that number texts never follow the process locale.
locale_t CLocale() {
    // Created on first use and kept for the life of the process, so the handle stays valid for
    // every later call.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "$" followed by a 32-bit hexadecimal number; false when the text is no such number.
bool ParseDollarHex(const std::string& text, int32_t& value) {
    if (text.size() < 2 || text[0] != '$') return false;
    uint64_t v = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint64_t>(d);
        // Testing after each digit keeps v far from wrapping however long the text is, and still
        // lets any number of leading zeros through.
        if (v > 0xFFFFFFFFull) return false;
    }
    // The 32 bits are taken as signed, so $FFFFFFFF gives -1.
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// The word must be passed in upper case, since only the text is folded, and only its ASCII
// letters.
bool ContainsUpper(const std::string& text, const char* word) {
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper.find(word) != std::string::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LocalizeDecimalSeparator(const std::string& text) {
    return LocalizeDecimalSeparator(text, platform::DecimalSeparator());
}

std::string LocalizeDecimalSeparator(const std::string& text, const std::string& separator) {
    if (separator.empty()) return text;
    std::string out;
    if (separator.size() == 1) {
        out = text;
        for (char& c : out) {
            // Both characters are handled in one pass, so 1,234.5 with a comma as separator
            // becomes 1,234,5.
            if (c == '.' || c == ',') c = separator[0];
        }
        return out;
    }
    out.reserve(text.size());
    for (char c : text) {
        if (c == '.' || c == ',') out += separator;
        else out += c;
    }
    return out;
}

std::string FormatGeneral(long double value, int precision, int minExponentDigits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Catches negative zero as well, which therefore shows no sign.
    if (value == 0) return "0";
    // The clamps bound the digits written to buf and keep precision - 1 from going negative.
    precision = std::clamp(precision, 1, 18);
    minExponentDigits = std::clamp(minExponentDigits, 0, 4);

    // The significant digits, rounded by the C library.
    char buf[64];
    // snprintf takes no locale argument, so the locale is switched for this thread only and must
    // be put back right after the call.
    const locale_t old = uselocale(CLocale());
    std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(value));
    uselocale(old);

    std::string digits;
    int exponent = 0;
    for (const char* p = buf; *p; ++p) {
        if (IsDigit(*p)) {
            digits += *p;
        } else if (*p == 'e' || *p == 'E') {
            exponent = std::atoi(p + 1);
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    // The exponent is read after rounding, so a carry counts: 99999999.9 at precision 8 becomes
    // 1.0000000e+08, exponent 8, and prints in scientific form. 0.00001 has exponent -5 and is
    // still written out.
    if (exponent >= precision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
        while (static_cast<int>(e.size()) < minExponentDigits) e.insert(e.begin(), '0');
        out += e;
    } else if (exponent >= 0) {
        const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            // Trailing zeros were stripped above and are restored here: 1200 has the digits 12 and
            // exponent 3, so two zeros are added.
            out += digits + std::string(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        // 0.05 has exponent -2, which gives one zero between the point and the 5.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

std::string StandardRealText(long double value) {
    constexpr std::size_t kWidth = 23;
    if (std::isnan(value) || std::isinf(value)) {
        const std::string word = std::isnan(value) ? "Nan" : (value < 0 ? "-Inf" : "+Inf");
        // Pads on the left to the same width as a number, so columns stay aligned.
        return std::string(kWidth - word.size(), ' ') + word;
    }
    // "d.dddddddddddddde+XX": the C library rounds the exact binary value to nearest.
    char buf[48];
    const locale_t old = uselocale(CLocale());
    const int n = std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(value));
    uselocale(old);
    std::string out;
    out.reserve(kWidth);
    out += value < 0 ? '-' : ' ';
    if (n < 20) return out + "0.00000000000000E+0000";  // cannot happen; keeps the width
    out.append(buf, 16);  // digit, point, 14 digits
    out[2] = '.';
    const char* e = buf + 16;  // at 'e'
    // C prints at least two exponent digits and more when needed, so the exponent is parsed and
    // written again with exactly four: e+01 becomes E+0001.
    const int exponent = std::atoi(e + 1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    out += static_cast<char>('0' + magnitude / 1000 % 10);
    out += static_cast<char>('0' + magnitude / 100 % 10);
    out += static_cast<char>('0' + magnitude / 10 % 10);
    out += static_cast<char>('0' + magnitude % 10);
    return out;
}

std::string ValueToText(long double value) {
    // With a comma as separator 1.5e12 becomes 1,5E+0012.
    return LocalizeDecimalSeparator(FormatGeneral(value, 8, 4));
}

long double TextToValue(const std::string& text) {
    int32_t hex = 0;
    // A $ text that is not a whole 32-bit number falls through to the rules below, so $12G reads
    // as 12.
    if (!text.empty() && text[0] == '$' && ParseDollarHex(text, hex)) return hex;

    // The words count anywhere in the text and in any case, and win over digits: "true 3" gives 5.
    if (ContainsUpper(text, "TRUE")) return 5.0L;
    if (ContainsUpper(text, "FALSE")) return 0.0L;

    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        // Blanks go before the scan, so 1 000 reads as 1000 and a minus set apart from its number
        // still counts.
        if (c == ' ') continue;
        s += c == ',' ? '.' : c;
    }
    std::size_t first = 0;
    while (first < s.size() && !IsDigit(s[first])) ++first;
    if (first == s.size()) return 0.0L;
    std::size_t end = first;
    while (end < s.size()) {
        const char c = s[end];
        // The letter x is not accepted, so 0x10 yields the run 0 and strtold_l never gets a
        // hexadecimal number.
        if (!(IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) break;
        ++end;
    }
    // A malformed run (1.2.3, 12-5) gives the value of its longest valid beginning.
    const std::string run = s.substr(first, end - first);
    long double v = strtold_l(run.c_str(), nullptr, CLocale());
    // A number beyond the double range (1e999) is no number a pin could carry.
    if (!IsDecimalValue(v)) return 0.0L;
    // The run starts at a digit, so a leading minus lies just before it and is applied here.
    if (first > 0 && s[first - 1] == '-') v = -v;
    return v;
}

long double TextToPinValue(const std::string& text) {
    int32_t hex = 0;
    if (!text.empty() && text[0] == '$' && ParseDollarHex(text, hex)) return hex;
    if (ContainsUpper(text, "TRUE")) return 5.0L;
    // FALSE and plain numbers are left to TextToValue, as is a $ text that failed above.
    return TextToValue(text);
}

}  // namespace nemrix
