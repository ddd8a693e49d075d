/*
 * Hands out places of one size under a lock, taking a freed place first and cutting a new one from
 * the current block only when the free list is empty.
 */
#include "core/model/ObjectPool.h"

#include <new>

namespace nemrix {

// Rounded up to whole pointers, since a freed place holds a link: with 8-byte pointers 20 becomes
// 24.
TObjectPool::TObjectPool(std::size_t slotSize)
    : slotSize_((slotSize + alignof(void*) - 1) / alignof(void*) * alignof(void*)) {}

void* TObjectPool::Allocate() {
    const std::lock_guard<std::mutex> lock(lock_);
    if (free_ != nullptr) {
        void* place = free_;
        free_ = *static_cast<void**>(place);
        return place;
    }
    // The rest of a block that is smaller than one slot stays unused once the next block replaces
    // it.
    if (next_ == nullptr || static_cast<std::size_t>(blockEnd_ - next_) < slotSize_) {
        // Kept for the program's life.
        next_ = static_cast<char*>(::operator new(kBlockBytes, std::align_val_t{kBlockAlignment}));
        blockEnd_ = next_ + kBlockBytes;
    }
    void* place = next_;
    next_ += slotSize_;
    return place;
}

void TObjectPool::Free(void* place) noexcept {
    if (place == nullptr) return;
    const std::lock_guard<std::mutex> lock(lock_);
    *static_cast<void**>(place) = free_;
    free_ = place;
}

}  // namespace nemrix
