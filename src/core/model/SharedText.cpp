#include "core/model/SharedText.h"

#include <memory>
#include <mutex>
#include <unordered_map>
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

// ---- TCountedText

struct TCountedText::TEntry {
    std::string Text;
    std::size_t Holders = 0;
};

namespace {

struct TCountedTexts {
    std::mutex Lock;
    // Keyed by the entry's own text.
    std::unordered_map<std::string_view, std::unique_ptr<TCountedText::TEntry>> Entries;
};

TCountedTexts& CountedTexts() {
    static auto* texts = new TCountedTexts;  // never freed: texts of static objects outlive exit
    return *texts;
}

}  // namespace

TCountedText::TEntry* TCountedText::Hold(std::string_view text) {
    if (text.empty()) return nullptr;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    auto it = kept.Entries.find(text);
    if (it == kept.Entries.end()) {
        auto entry = std::make_unique<TEntry>();
        entry->Text.assign(text);
        const std::string_view key = entry->Text;
        it = kept.Entries.emplace(key, std::move(entry)).first;
    }
    ++it->second->Holders;
    return it->second.get();
}

void TCountedText::AddHolder(TEntry* entry) {
    if (entry == nullptr) return;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    ++entry->Holders;
}

void TCountedText::DropHolder(TEntry* entry) noexcept {
    if (entry == nullptr) return;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    if (--entry->Holders == 0) kept.Entries.erase(std::string_view(entry->Text));
}

TCountedText& TCountedText::operator=(const TCountedText& other) {
    if (entry_ != other.entry_) {
        AddHolder(other.entry_);
        DropHolder(entry_);
        entry_ = other.entry_;
    }
    return *this;
}

TCountedText& TCountedText::operator=(std::string_view text) {
    TEntry* entry = Hold(text);  // before the old text goes: text may be the old text itself
    DropHolder(entry_);
    entry_ = entry;
    return *this;
}

const std::string& TCountedText::str() const {
    static const std::string empty;
    return entry_ == nullptr ? empty : entry_->Text;
}

std::size_t TCountedText::KeptCount() {
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    return kept.Entries.size();
}

}  // namespace nemrix
