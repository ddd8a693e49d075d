#include "core/model/SharedText.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "core/model/PlaceTable.h"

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
    uint32_t Place = 0;
};

namespace {

struct TCountedTexts {
    std::mutex Lock;
    // Keyed by the entry's own text.
    std::unordered_map<std::string_view, std::unique_ptr<TCountedText::TEntry>> Entries;
    TPlaceTable Places;
};

TCountedTexts& CountedTexts() {
    static auto* texts = new TCountedTexts;  // never freed: texts of static objects outlive exit
    return *texts;
}

}  // namespace

uint32_t TCountedText::Hold(std::string_view text) {
    if (text.empty()) return 0;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    auto it = kept.Entries.find(text);
    if (it == kept.Entries.end()) {
        auto entry = std::make_unique<TEntry>();
        entry->Text.assign(text);
        const std::string_view key = entry->Text;
        it = kept.Entries.emplace(key, std::move(entry)).first;
        try {
            it->second->Place = kept.Places.Add(it->second.get());
        } catch (...) {
            kept.Entries.erase(it);
            throw;
        }
    }
    ++it->second->Holders;
    return it->second->Place;
}

void TCountedText::AddHolder(uint32_t place) {
    if (place == 0) return;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    ++static_cast<TEntry*>(kept.Places.Get(place))->Holders;
}

void TCountedText::DropHolder(uint32_t place) noexcept {
    if (place == 0) return;
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    auto* entry = static_cast<TEntry*>(kept.Places.Get(place));
    if (--entry->Holders == 0) {
        kept.Places.Remove(place);
        kept.Entries.erase(std::string_view(entry->Text));
    }
}

TCountedText& TCountedText::operator=(const TCountedText& other) {
    if (place_ != other.place_) {
        AddHolder(other.place_);
        DropHolder(place_);
        place_ = other.place_;
    }
    return *this;
}

TCountedText& TCountedText::operator=(std::string_view text) {
    const uint32_t place = Hold(text);  // before the old text goes: text may be the old text itself
    DropHolder(place_);
    place_ = place;
    return *this;
}

const std::string& TCountedText::str() const {
    static const std::string empty;
    return place_ == 0 ? empty : static_cast<const TEntry*>(CountedTexts().Places.Get(place_))->Text;
}

std::size_t TCountedText::KeptCount() {
    TCountedTexts& kept = CountedTexts();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    return kept.Entries.size();
}

}  // namespace nemrix
