#pragma once
// TPlaceTable: numbers for objects that many holders share, so that a holder keeps 32 bits in
// place of a pointer. An object gets a place (from 1 on; 0 stands for none) when it is added and
// gives it back when it is removed; a freed place is given out again. Reading an object by its
// place takes no lock: the places are kept in chunks that never move, and a place's entry does not
// change while its object lives. Adding and removing are safe from several threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nemrix {

class TPlaceTable {
public:
    TPlaceTable();
    TPlaceTable(const TPlaceTable&) = delete;
    TPlaceTable& operator=(const TPlaceTable&) = delete;
    ~TPlaceTable();

    // The place of the object (not null); throws std::length_error when every place is taken.
    uint32_t Add(void* object);
    // Frees the place (0: nothing).
    void Remove(uint32_t place) noexcept;
    // The object at a place Add gave out and Remove has not yet taken back.
    void* Get(uint32_t place) const {
        return chunks_[place >> kChunkBits].load(std::memory_order_acquire)[place & (kChunkSize - 1)];
    }

private:
    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1U << kChunkBits;
    static constexpr uint32_t kChunks = 1U << 12;  // up to 2^24 places

    std::mutex lock_;
    std::vector<uint32_t> free_;
    uint32_t next_ = 1;
    std::unique_ptr<std::atomic<void**>[]> chunks_;
};

}  // namespace nemrix
