/*
 * Turns text into a finite number in two passes: a hand-written scan first settles the form, then
 * the C library converts the digits under a fixed locale. The result is stored only once both
 * passes and the range check agree.
 */
#include "core/stream/DecimalText.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace nemrix {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, so that the point never follows the process locale.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Whether the text has the shape of a decimal number.
bool DecimalShape(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "." and "+"
    // fail.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == n;
}

}  // namespace

bool IsDecimalValue(long double value) {
    return std::isfinite(value) && std::fabs(value) <= static_cast<long double>(DBL_MAX);
}

bool ParseDecimal(std::string_view text, long double& value) {
    if (!DecimalShape(text)) return false;
    // strtold_l needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const long double v = strtold_l(copy.c_str(), &end, CLocale());
    // An overflowing text such as "1e9999" converts to infinity and is refused here.
    if (end != copy.c_str() + copy.size() || !IsDecimalValue(v)) return false;
    value = v;
    return true;
}

}  // namespace nemrix
