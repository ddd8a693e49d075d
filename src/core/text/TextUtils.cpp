/*
 * Replaces text in place, picks a message by language and parses integers strictly, reporting
 * failure with an exception that quotes the input.
 */
#include "core/text/TextUtils.h"

#include <charconv>

#include "core/text/Translator.h"

namespace nemrix {

bool ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement) {
    const std::size_t at = find.empty() ? std::string::npos : text.find(find);
    if (at == std::string::npos) return false;
    text.replace(at, find.size(), replacement);
    return true;
}

const char* FloatOverflowText() {
    return ByLanguage("Gleitkomma\xFC" "berlauf", "Floating point overflow", "D\xE9" "bordement de virgule flottante");
}

EConvertError::EConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' ist kein g\xFCltiger Integerwert") {}

int32_t StrToInt(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) throw EConvertError(text);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes a minus but no plus, so one plus is skipped: "+5" gives 5, while "+-5" and
    // a lone "+" keep it and are rejected.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    int32_t value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // Leftover characters, as in "12a", fail just as overflow does.
    if (ec != std::errc() || stop != end) throw EConvertError(text);
    return value;
}

}  // namespace nemrix
