#include "core/model/SharedText.h"

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace nemrix {

namespace {

// The kept texts of the program, each at a place from 1 on. The texts keep their addresses for
// good (the keys of a node container that is never freed), so a text may be held across the
// program's end. The places are read without the lock: a place's chunk is published before Share
// gives the place out, and neither changes afterwards.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1U << kChunkBits;
constexpr uint32_t kChunks = 1U << 16;  // up to 2^28 texts, which would take more than 8 GB

struct TKeptTexts {
    std::mutex Lock;
    std::unordered_map<std::string, uint32_t> Places;
    uint32_t Next = 1;
};

std::array<std::atomic<const std::string**>, kChunks> g_chunks{};

TKeptTexts& KeptTexts() {
    static auto* texts = new TKeptTexts;  // never freed: texts of static objects outlive exit
    return *texts;
}

}  // namespace

uint32_t TSharedText::Share(std::string_view text) {
    if (text.empty()) return 0;
    TKeptTexts& kept = KeptTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    const auto found = kept.Places.find(std::string(text));
    if (found != kept.Places.end()) return found->second << 1;
    const uint32_t place = kept.Next;
    if (place >> kChunkBits >= kChunks) throw std::length_error("too many distinct texts");
    const std::string& copy = kept.Places.emplace(std::string(text), place).first->first;
    std::atomic<const std::string**>& chunk = g_chunks[place >> kChunkBits];
    const std::string** places = chunk.load(std::memory_order_relaxed);
    if (places == nullptr) {
        places = new const std::string*[kChunkSize]();  // kept for good, like the texts
        chunk.store(places, std::memory_order_release);
    }
    places[place & (kChunkSize - 1)] = &copy;
    ++kept.Next;
    return place << 1;
}

const std::string& TSharedText::Kept(uint32_t place) {
    return *g_chunks[place >> kChunkBits].load(std::memory_order_acquire)[place & (kChunkSize - 1)];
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
