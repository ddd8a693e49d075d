#include "core/BauteilPin.h"

#include <mutex>
#include <new>

#include "core/PinValueText.h"

namespace nemrix {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer must see every pin as an allocation of its own.
constexpr bool kUsePool = false;
#else
constexpr bool kUsePool = true;
#endif

constexpr std::size_t kLine = 64;
constexpr std::size_t kSlotSize = (sizeof(TBauteilPin) + kLine - 1) / kLine * kLine;
constexpr std::size_t kSlotsPerBlock = 512;

// Slots handed out in address order from blocks that are kept for the program's lifetime; freed
// slots are reused first. Guarded by a mutex: pins may be created and freed on any thread.
struct TPinPool {
    std::mutex Mutex;
    void* FreeList = nullptr;  // each free slot holds the address of the next one
    char* Next = nullptr;
    char* End = nullptr;
};

TPinPool& Pool() {
    static TPinPool* pool = new TPinPool;  // never destroyed: pins may outlive static destruction
    return *pool;
}

}  // namespace

void* TBauteilPin::operator new(std::size_t size) {
    if (!kUsePool || size != sizeof(TBauteilPin)) return ::operator new(size);
    TPinPool& pool = Pool();
    std::lock_guard lock(pool.Mutex);
    if (pool.FreeList != nullptr) {
        void* slot = pool.FreeList;
        pool.FreeList = *static_cast<void**>(slot);
        return slot;
    }
    if (pool.Next == pool.End) {
        pool.Next = static_cast<char*>(::operator new(kSlotSize * kSlotsPerBlock, std::align_val_t{kLine}));
        pool.End = pool.Next + kSlotSize * kSlotsPerBlock;
    }
    void* slot = pool.Next;
    pool.Next += kSlotSize;
    return slot;
}

void TBauteilPin::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    if (!kUsePool || size != sizeof(TBauteilPin)) {
        ::operator delete(p);
        return;
    }
    TPinPool& pool = Pool();
    std::lock_guard lock(pool.Mutex);
    *static_cast<void**>(p) = pool.FreeList;
    pool.FreeList = p;
}

long double TBauteilPin::TextValue() const { return TextToPinValue(Text); }

void TBauteilPin::SetText(const std::string& text) {
    Text = text;
    Value = TextToPinValue(text);
}

}  // namespace nemrix
