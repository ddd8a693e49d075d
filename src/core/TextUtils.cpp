/*
 * Edits the caller's string in place; an empty find is caught first, since std::string::find would
 * match it.
 */
#include "core/TextUtils.h"

namespace nemrix {

bool ReplaceFirst(std::string& text, const std::string& find, const std::string& replacement) {
    const std::size_t at = find.empty() ? std::string::npos : text.find(find);
    if (at == std::string::npos) return false;
    text.replace(at, find.size(), replacement);
    return true;
}

}  // namespace nemrix
