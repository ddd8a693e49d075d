/*
 * Replaces one or all occurrences of a text within another. Calculate only gathers the pins;
 * ReplaceText does the work.
 */
#include "components/digital/BT_String_Replace.h"

#include "core/stream/Codepage.h"

namespace nemrix {

namespace {
const TTextMember kBTStrReplaceMember = {"$RPL", {"$Replace", "$Replace", "$Replace"}, "RPLCE", {"$", "$Old", "$New", "All", "CS"}, {"$"}};
}  // namespace

TBTStrReplace::TBTStrReplace() : TTextBT(kBTStrReplaceMember) {}

void TBTStrReplace::Calculate() {
    SetOutputText(0, ReplaceText(GetInputText(0), GetInputText(1), GetInputText(2), GetInputBool(3), GetInputBool(4)));
}

std::string ReplaceText(const std::string& text, const std::string& old, const std::string& replacement, bool all,
                        bool caseSensitive) {
    // An empty pattern would match without moving on, and the loop would never end with all set.
    if (old.empty()) return text;
    // The capitals keep every character in its place, so positions found in them hold in the text.
    const std::string searched = caseSensitive ? text : AnsiUpperCase(text);
    const std::string pattern = caseSensitive ? old : AnsiUpperCase(old);
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = searched.find(pattern, from);
        if (at == std::string::npos) break;
        // Copies from the original text, not the capitals, so untouched parts keep their case.
        out.append(text, from, at - from);
        out += replacement;
        // Continues behind the match: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + pattern.size();
        if (!all) break;
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace nemrix
