/*
 * Gives shared objects numbers that split into a chunk and an entry: Add and Remove work under the
 * lock, while Get reads through the atomic chunk pointers without it.
 */
#include "core/model/PlaceTable.h"

#include <stdexcept>

#include "core/model/SharedHandler.h"

namespace nemrix {

TPlaceTable::TPlaceTable() : chunks_(new std::atomic<void**>[kChunks]) {
    for (uint32_t i = 0; i < kChunks; ++i) chunks_[i].store(nullptr, std::memory_order_relaxed);
}

TPlaceTable::~TPlaceTable() {
    for (uint32_t i = 0; i < kChunks; ++i) delete[] chunks_[i].load(std::memory_order_relaxed);
}

uint32_t TPlaceTable::Add(void* object) {
    const std::lock_guard<std::mutex> guard(lock_);
    uint32_t place = 0;
    if (!free_.empty()) {
        place = free_.back();
        free_.pop_back();
    } else {
        // Place 4096 is the first of chunk 1 (4096 >> 12); at 2^24 the chunk number reaches 4096,
        // and only freed places can still be given out.
        if (next_ >> kChunkBits >= kChunks) throw std::length_error("too many shared objects");
        place = next_++;
    }
    std::atomic<void**>& chunk = chunks_[place >> kChunkBits];
    void** entries = chunk.load(std::memory_order_relaxed);
    if (entries == nullptr) {
        entries = new void*[kChunkSize]();
        // Published after the entries are zeroed, with the release that pairs with the acquire in
        // Get: a reader that sees the chunk sees it initialised.
        chunk.store(entries, std::memory_order_release);
    }
    entries[place & (kChunkSize - 1)] = object;
    return place;
}

void TPlaceTable::Remove(uint32_t place) noexcept {
    if (place == 0) return;
    const std::lock_guard<std::mutex> guard(lock_);
    chunks_[place >> kChunkBits].load(std::memory_order_relaxed)[place & (kChunkSize - 1)] = nullptr;
    try {
        free_.push_back(place);
    } catch (...) {  // out of memory: the place stays unused
    }
}

TPlaceTable& SharedHandlerPlaces() {
    static auto* places = new TPlaceTable;  // never freed: handlers of static objects outlive exit
    return *places;
}

}  // namespace nemrix
