#pragma once
// TObjectPool: the memory of many small objects of one size (pins, wire segments), carved from
// large blocks without a heap header per object; a freed place is reused by the next object.
// The blocks are kept for the program's life. Safe to use from several threads.
#include <cstddef>
#include <mutex>

namespace nemrix {

class TObjectPool {
public:
    // slotSize: the objects' size. Blocks start on a cache line (64 bytes): places are aligned to
    // 64 bytes when slotSize is a multiple of 64 (an object of 64 bytes is one cache line), to 16
    // when it is a multiple of 16, else to 8 bytes.
    explicit TObjectPool(std::size_t slotSize);
    TObjectPool(const TObjectPool&) = delete;
    TObjectPool& operator=(const TObjectPool&) = delete;

    void* Allocate();
    void Free(void* place) noexcept;

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kBlockAlignment = 64;

    std::mutex lock_;
    std::size_t slotSize_;
    void* free_ = nullptr;     // freed places, each holding the next one's address
    char* next_ = nullptr;     // the rest of the newest block
    char* blockEnd_ = nullptr;
};

}  // namespace nemrix
