/*
 * Gives pins their memory and keeps what they rarely need outside them. Pins come from one pool;
 * while tests ask for it, freed ones are set aside in a locked set instead of going back. A list
 * of joined outputs is one word: null, a pin's address or a marked heap block. The output's own
 * value follows that form, between the block's header and a locked table keyed by the list's
 * address. A component's owned list moves from its two inner places to a heap array when it needs
 * more.
 */
#include "core/model/BauteilPin.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "core/model/ObjectPool.h"
#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

TObjectPool& PinPool() {
    static auto* pool = new TObjectPool(sizeof(TBauteilPin));  // never freed, as its pins may not be
    return *pool;
}

}  // namespace

// ---- TPinString

const std::string& TPinString::EmptyText() {
    static const std::string empty;
    return empty;
}

// ---- TPinRefs

namespace {

// The own values of lists without a block, by the list's place.
struct TOwnValues {
    std::mutex Lock;
    std::unordered_map<const TPinRefs*, long double> Values;
    std::atomic<std::size_t> Count{0};  // Values.size(), read without the lock
};

TOwnValues& OwnValues() {
    static auto* values = new TOwnValues;  // never freed: pins of static objects outlive exit
    return *values;
}

// Whether v reads differently from a value never assigned (+0).
bool Assigned(long double v) { return v != 0.0L || std::signbit(v); }

}  // namespace

long double TPinRefs::OwnOutside() const {
    TOwnValues& table = OwnValues();
    // Spares the mutex while the table is empty; a non-zero count says only that some list has an
    // entry.
    if (table.Count.load(std::memory_order_relaxed) == 0) return 0.0L;
    const std::lock_guard<std::mutex> lock(table.Lock);
    const auto found = table.Values.find(this);
    return found != table.Values.end() ? found->second : 0.0L;
}

void TPinRefs::KeepOutside(long double v) {
    TOwnValues& table = OwnValues();
    const std::lock_guard<std::mutex> lock(table.Lock);
    table.Values[this] = v;
    table.Count.store(table.Values.size(), std::memory_order_relaxed);
}

long double TPinRefs::TakeOutside() noexcept {
    TOwnValues& table = OwnValues();
    if (table.Count.load(std::memory_order_relaxed) == 0) return 0.0L;
    const std::lock_guard<std::mutex> lock(table.Lock);
    const auto found = table.Values.find(this);
    if (found == table.Values.end()) return 0.0L;
    const long double v = found->second;
    // The key is an address: an entry left behind would be read by the next list made at the same
    // place.
    table.Values.erase(found);
    table.Count.store(table.Values.size(), std::memory_order_relaxed);
    return v;
}

// Needs n <= capacity. pins may point into the old block or at one_ itself (push_back passes
// Data()), so they are copied before the old block is freed and one_ is overwritten last.
void TPinRefs::TakeBlock(TBauteilPin* const* pins, std::size_t n, std::size_t capacity) {
    void* raw = ::operator new(sizeof(TBlockHeader) + capacity * sizeof(TBauteilPin*));
    auto* block = new (raw) TBlockHeader{static_cast<uint32_t>(n), static_cast<uint32_t>(capacity), 0.0L};
    std::copy(pins, pins + n, Places(block));
    if (InBlock()) {
        block->Own = Block()->Own;
        ::operator delete(Block());
    } else {
        block->Own = TakeOutside();
    }
    one_ = reinterpret_cast<TBauteilPin*>(reinterpret_cast<std::uintptr_t>(block) | kBlockBit);
}

void TPinRefs::Unblock() {
    if (InBlock()) {
        const long double own = Block()->Own;
        ::operator delete(Block());
        // Emptied before KeepOutside, which can throw when it adds an entry: one_ must not keep
        // the freed block's address. A value of +0 needs no entry, as a missing one reads as 0.
        one_ = nullptr;
        if (Assigned(own)) KeepOutside(own);
    }
    one_ = nullptr;
}

void TPinRefs::Drop() noexcept {
    if (InBlock()) {
        ::operator delete(Block());
    } else {
        TakeOutside();
    }
    one_ = nullptr;
}

// One non-null pin goes back to the one-word form, even from a block. A single null pointer needs
// a block, since a null one_ means an empty list.
void TPinRefs::Assign(TBauteilPin* const* pins, std::size_t n) {
    if (n == 0) {
        Unblock();
    } else if (n == 1 && pins[0] != nullptr) {
        TBauteilPin* pin = pins[0];  // read before the block it may lie in is freed
        Unblock();
        one_ = pin;
    } else if (InBlock() && n <= Block()->Capacity) {
        TBauteilPin** places = Places(Block());
        if (pins != places) std::copy(pins, pins + n, places);
        Block()->Size = static_cast<uint32_t>(n);
    } else {
        TakeBlock(pins, n, n);
    }
}

void TPinRefs::push_back(TBauteilPin* pin) {
    const std::size_t n = size();
    if (n == 0 && pin != nullptr) {
        Unblock();
        one_ = pin;
    } else if (InBlock() && n < Block()->Capacity) {
        Places(Block())[n] = pin;
        ++Block()->Size;
    } else {
        // The second pin makes a block of 4 places, the fifth one of 8. A list assigned 3 pins has
        // capacity 3, so its next push makes 6.
        TakeBlock(Data(), n, n < 2 ? 4 : 2 * n);
        Places(Block())[n] = pin;
        ++Block()->Size;
    }
}

TPinRefs::iterator TPinRefs::erase(const_iterator first, const_iterator last) {
    TBauteilPin** data = Data();
    auto* from = data + (first - data);
    auto* to = data + (last - data);
    if (!InBlock()) {
        if (from != to) one_ = nullptr;
        return from;
    }
    // Erasing [1, 3) of 5 pins moves places 3 and 4 to 1 and 2 and leaves Size 3. The block stays
    // even when no pin is left, and with it the own value.
    auto* newEnd = std::move(to, data + Block()->Size, from);
    Block()->Size = static_cast<uint32_t>(newEnd - data);
    return from;
}

bool TPinRefs::Equal(const TPinRefs& a, TBauteilPin* const* b, std::size_t n) {
    return a.size() == n && std::equal(a.begin(), a.end(), b);
}

// ---- TBauteilPin

// A large circuit holds several pins per component: what a pin rarely needs takes no room in it.
static_assert(sizeof(TBauteilPin) <= 64, "a pin keeps to 64 bytes, one cache line of its pool");
static_assert(alignof(TBauteilPin) > 1, "TPinRefs marks its block in the lowest address bit");
static_assert(sizeof(TOwnValue) == 1 && sizeof(TPinRefs) == sizeof(void*), "the own value takes no room of its own");

void* TBauteilPin::operator new(std::size_t size) {
    return size == sizeof(TBauteilPin) ? PinPool().Allocate() : ::operator new(size);
}

namespace {

struct TKeptPins {
    std::atomic<bool> On{false};
    std::mutex Lock;
    std::unordered_set<const void*> Places;
};

TKeptPins& KeptPins() {
    static auto* kept = new TKeptPins;  // never freed, as the pool
    return *kept;
}

// A freed pin kept aside, holding the mark.
void KeepAside(void* place) noexcept {
    TKeptPins& kept = KeptPins();
    std::memset(place, 0, sizeof(TBauteilPin));
    // Value is the pin's first field, so the mark must lie at the start of the place.
    std::memcpy(place, &TRemovedPins::kMark, sizeof(long double));
    const std::lock_guard<std::mutex> lock(kept.Lock);
    try {
        kept.Places.insert(place);
    } catch (...) {
        // Without memory for the set entry the place goes back to the pool uncounted; an exception
        // leaving this noexcept function would end the program.
        PinPool().Free(place);
    }
}

}  // namespace

// Switching on leaves places already set aside as they are; only switching off empties the set.
void TRemovedPins::Keep(bool on) {
    TKeptPins& kept = KeptPins();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    kept.On.store(on, std::memory_order_relaxed);
    if (on) return;
    for (const void* place : kept.Places) PinPool().Free(const_cast<void*>(place));
    kept.Places.clear();
}

bool TRemovedPins::IsRemoved(const TBauteilPin* pin) {
    TKeptPins& kept = KeptPins();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    return kept.Places.count(pin) != 0;
}

std::size_t TRemovedPins::Count() {
    TKeptPins& kept = KeptPins();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    return kept.Places.size();
}

std::size_t TRemovedPins::Written() {
    TKeptPins& kept = KeptPins();
    const std::lock_guard<std::mutex> lock(kept.Lock);
    std::size_t written = 0;
    for (const void* place : kept.Places) {
        // A write to another field of the pin leaves these bytes alone and is not counted.
        if (std::memcmp(place, &kMark, 10) != 0) ++written;  // the 80 bits of the value
    }
    return written;
}

void TBauteilPin::operator delete(void* place, std::size_t size) noexcept {
    if (size == sizeof(TBauteilPin)) {
        if (KeptPins().On.load(std::memory_order_relaxed)) [[unlikely]] {
            KeepAside(place);
            return;
        }
        PinPool().Free(place);
    } else {
        ::operator delete(place);
    }
}

long double TBauteilPin::TextValue() const { return TextToPinValue(Text); }

void TBauteilPin::SetText(const std::string& text) {
    Text = text;
    Value = TextToPinValue(text);
}

// ---- TOwnedPins

static_assert(std::endian::native == std::endian::little, "the block mark is the second word's lowest bit");

void TOwnedPins::Grow(std::size_t n) {
    // Count holds twice the number plus one in 32 bits: 2147483647 places give 4294967295, the
    // largest that fits.
    if (n > UINT32_MAX / 2) throw std::length_error("too many pins");
    const std::size_t count = size();
    auto* places = new value_type[n];
    std::move(Data(), Data() + count, places);
    // The inner places share their memory with heap_, so they must be destroyed before it is
    // written.
    Release();
    heap_.Places = places;
    // Growing for a third pin, 2 pins give 5 here; push_back then adds 2, and size() halves 7 to
    // 3.
    heap_.Count = static_cast<uint32_t>(count * 2 + 1);
    heap_.Capacity = static_cast<uint32_t>(n);
}

// Leaves the list without places, so the caller must set new ones or be the destructor. Pins still
// in them are freed too, which is why Grow moves them out first.
void TOwnedPins::Release() {
    if (OnHeap()) {
        delete[] heap_.Places;
    } else {
        for (value_type& place : few_) place.~value_type();
    }
}

void TOwnedPins::ThrowOutOfRange() { throw std::out_of_range("pin index"); }

void PinIndexOutside(std::size_t index, std::size_t size) {
    std::fprintf(stderr, "pin index %zu outside a list of %zu pins\n", index, size);
    std::fflush(stderr);
    std::abort();
}

}  // namespace nemrix
