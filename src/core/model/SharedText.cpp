#include "core/model/SharedText.h"

#include <mutex>
#include <unordered_set>

namespace nemrix {

namespace {

// The kept texts of the program. Its elements keep their addresses for good (a node container
// that is never freed), so a text may be held across the program's end.
struct TKeptTexts {
    std::mutex Lock;
    std::unordered_set<std::string> Texts;
};

TKeptTexts& KeptTexts() {
    static auto* texts = new TKeptTexts;  // never freed: texts of static objects outlive exit
    return *texts;
}

}  // namespace

std::uintptr_t TSharedText::Share(std::string_view text) {
    if (text.empty()) return 0;
    TKeptTexts& kept = KeptTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    const std::string& copy = *kept.Texts.emplace(text).first;
    static_assert(alignof(std::string) > kFlagBit, "the flag needs the lowest address bit");
    return reinterpret_cast<std::uintptr_t>(&copy);
}

const std::string& TSharedText::EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace nemrix
