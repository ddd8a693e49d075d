#pragma once
// TBauteilPin: one pin of a component. Outputs hold the value that inputs read; an input reaches
// its net's value through Source, the output that drives the net.
//
// A large circuit holds several pins per component, so a pin keeps to 64 bytes, one cache line of
// its pool: its label is a shared text (TPinLabel), its text value, its list of joined outputs and
// its own value on a shared net take room only when they hold something (TPinString, TPinRefs,
// TOwnValue), and its board flags are single bits. A component's list of the pins of one side
// keeps up to two in itself (TOwnedPins, two words).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/SharedText.h"

namespace nemrix {

class TBauteil;
class TBauteilPin;

// The pin lists check the index of their indexed access in builds made to find faults: debug
// builds (NDEBUG not defined) and builds with NEMRIX_CHECKED_PINS defined (the fuzzing build). An
// index outside the list then stops the program with a message that names it (PinIndexOutside),
// where a release build reads beyond the list.
#if !defined(NDEBUG) || defined(NEMRIX_CHECKED_PINS)
inline constexpr bool kCheckedPinIndex = true;
#else
inline constexpr bool kCheckedPinIndex = false;
#endif
[[noreturn]] void PinIndexOutside(std::size_t index, std::size_t size);

// A number that moves on with every change of what an input reads through its pin: an input's
// Source or a pin's Inverted set, a pin made, a pin made a text pin or no longer one (TPinLabel),
// the pins of a component's list added or cleared (the places of a TOwnedPins change no other way). Whatever keeps an input's source or inversion for
// later steps keeps this number with it and takes them again from the pins once it moved. 64
// bits: it never comes round again. Changes in any thread count.
class TPinLinks {
public:
    static uint64_t Now() { return count_.load(std::memory_order_relaxed); }
    static void Changed() { count_.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> count_{1};
};

// An input's Source: reads like the pointer it holds; every assignment is a change (TPinLinks).
class TSourceLink {
public:
    TSourceLink() = default;
    TSourceLink(const TSourceLink&) = default;
    TSourceLink& operator=(TBauteilPin* pin) {
        pin_ = pin;
        TPinLinks::Changed();
        return *this;
    }
    TSourceLink& operator=(const TSourceLink& other) { return *this = other.pin_; }

    operator TBauteilPin*() const { return pin_; }  // NOLINT: implicit on purpose
    TBauteilPin* operator->() const { return pin_; }
    TBauteilPin& operator*() const { return *pin_; }

private:
    TBauteilPin* pin_ = nullptr;
};

// A pin's Inverted: reads like a bool; every assignment is a change (TPinLinks).
class TPinFlag {
public:
    TPinFlag() = default;
    TPinFlag(const TPinFlag&) = default;
    TPinFlag& operator=(bool on) {
        on_ = on;
        TPinLinks::Changed();
        return *this;
    }
    TPinFlag& operator=(const TPinFlag& other) { return *this = other.on_; }

    operator bool() const { return on_; }  // NOLINT: implicit on purpose

private:
    bool on_ = false;
};

// The label of a pin (Windows-1252, at most 10 characters by convention), a shared text
// (TSharedText). A leading '$' makes the pin a text pin. Every change goes through assignment or
// clear(), which keep the text-pin test as a flag in the word's lowest bit, so that reading a
// pin's value during a run need not look at the label text; a change that makes a pin a text pin
// or ends it being one is a change of the pin links (TPinLinks), as the pin's readers read it
// another way from then on.
class TPinLabel : public TSharedText {
public:
    TPinLabel() = default;
    TPinLabel(const TPinLabel&) = default;
    TPinLabel(std::string_view text) : TSharedText(Word(text), nullptr) {}  // NOLINT: implicit on purpose
    TPinLabel(const std::string& text) : TPinLabel(std::string_view(text)) {}  // NOLINT: implicit on purpose
    TPinLabel(const char* text) : TPinLabel(std::string_view(text)) {}         // NOLINT: implicit on purpose

    TPinLabel& operator=(const TPinLabel& other) { return Set(other.bits_); }
    TPinLabel& operator=(std::string_view text) { return Set(Word(text)); }
    TPinLabel& operator=(const std::string& text) { return *this = std::string_view(text); }
    TPinLabel& operator=(const char* text) { return *this = std::string_view(text); }
    void clear() { Set(0); }

    // True when the label starts with '$'.
    bool IsText() const { return (bits_ & kFlagBit) != 0; }

private:
    static uint32_t Word(std::string_view text) {
        return Share(text) | (!text.empty() && text.front() == '$' ? kFlagBit : 0);
    }
    TPinLabel& Set(std::uintptr_t bits) {
        if (((bits ^ bits_) & kFlagBit) != 0) TPinLinks::Changed();
        bits_ = bits;
        return *this;
    }
};

// The text value of a pin (Windows-1252). Reads like a const std::string; most pins never hold a
// text, so the text is kept on the heap from its first non-empty assignment on.
class TPinString : public TStringReader<TPinString> {
public:
    TPinString() = default;
    TPinString(const TPinString&) = delete;
    TPinString& operator=(const TPinString&) = delete;

    TPinString& operator=(std::string_view text) {
        if (text_) {
            text_->assign(text);
        } else if (!text.empty()) {
            text_ = std::make_unique<std::string>(text);
        }
        return *this;
    }
    TPinString& operator=(const std::string& text) { return *this = std::string_view(text); }
    TPinString& operator=(const char* text) { return *this = std::string_view(text); }
    void clear() {
        if (text_) text_->clear();
    }

    const std::string& str() const { return text_ ? *text_ : EmptyText(); }
    bool empty() const { return !text_ || text_->empty(); }

    friend bool operator==(const TPinString& a, const TPinString& b) { return a.str() == b.str(); }

private:
    static const std::string& EmptyText();

    std::unique_ptr<std::string> text_;
};

// A list of pins (not owned) that reads like a std::vector<TBauteilPin*>, in one word: a list of
// one pin is that pin's address, a longer one a block on the heap (its address with the lowest bit
// set; a pin's address is even). Outputs' JoinedOutputs: nearly every output is alone on its net.
//
// The list also keeps the own value of the output it belongs to (Own, SetOwn; see TOwnValue): in
// its block while it has one, so that a write to a shared net reads and writes plain memory, else
// in a table beside the lists (only pins that share nothing and are assigned one, as in tests). The
// value moves between the two when the list takes or gives up its block; it is not copied with the
// list, and a list that is freed leaves nothing behind.
class TPinRefs {
public:
    using value_type = TBauteilPin*;
    using size_type = std::size_t;
    using iterator = TBauteilPin**;
    using const_iterator = TBauteilPin* const*;

    TPinRefs() = default;
    TPinRefs(std::initializer_list<TBauteilPin*> pins) { Assign(pins.begin(), pins.size()); }
    explicit TPinRefs(const std::vector<TBauteilPin*>& pins) { Assign(pins.data(), pins.size()); }
    TPinRefs(const TPinRefs& other) { Assign(other.begin(), other.size()); }
    TPinRefs& operator=(const TPinRefs& other) {
        if (this != &other) Assign(other.begin(), other.size());
        return *this;
    }
    TPinRefs& operator=(const std::vector<TBauteilPin*>& pins) {
        Assign(pins.data(), pins.size());
        return *this;
    }
    TPinRefs& operator=(std::initializer_list<TBauteilPin*> pins) {
        Assign(pins.begin(), pins.size());
        return *this;
    }
    ~TPinRefs() { Drop(); }

    std::size_t size() const { return InBlock() ? Block()->Size : (one_ != nullptr ? 1 : 0); }
    bool empty() const { return size() == 0; }
    // More than one pin: the output shares its net with others.
    bool Shared() const { return InBlock() && Block()->Size > 1; }
    void clear() { Unblock(); }
    iterator begin() { return Data(); }
    iterator end() { return Data() + size(); }
    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + size(); }
    TBauteilPin* operator[](std::size_t i) const {
        if constexpr (kCheckedPinIndex) {
            if (i >= size()) PinIndexOutside(i, size());
        }
        return Data()[i];
    }
    void assign(const_iterator first, const_iterator last) { Assign(first, static_cast<std::size_t>(last - first)); }
    void push_back(TBauteilPin* pin);
    // Removes [first, last) (iterators of this list); returns the position after the removed.
    iterator erase(const_iterator first, const_iterator last);

    friend bool operator==(const TPinRefs& a, const TPinRefs& b) { return Equal(a, b.begin(), b.size()); }
    friend bool operator==(const TPinRefs& a, const std::vector<TBauteilPin*>& b) {
        return Equal(a, b.data(), b.size());
    }

    // The own value, 0 until assigned.
    long double Own() const { return InBlock() ? Block()->Own : OwnOutside(); }
    void SetOwn(long double v) {
        if (InBlock()) [[likely]] {
            Block()->Own = v;
        } else {
            KeepOutside(v);
        }
    }

private:
    // A block: this header, then Capacity places.
    struct TBlockHeader {
        uint32_t Size;
        uint32_t Capacity;
        long double Own;
    };
    static constexpr std::uintptr_t kBlockBit = 1;

    bool InBlock() const { return (reinterpret_cast<std::uintptr_t>(one_) & kBlockBit) != 0; }
    TBlockHeader* Block() const {
        return reinterpret_cast<TBlockHeader*>(reinterpret_cast<std::uintptr_t>(one_) & ~kBlockBit);
    }
    static TBauteilPin** Places(TBlockHeader* block) { return reinterpret_cast<TBauteilPin**>(block + 1); }
    TBauteilPin** Data() { return InBlock() ? Places(Block()) : &one_; }
    TBauteilPin* const* Data() const { return InBlock() ? Places(Block()) : &one_; }
    void Assign(TBauteilPin* const* pins, std::size_t n);
    // A block for capacity places holding the n pins; the list takes it.
    void TakeBlock(TBauteilPin* const* pins, std::size_t n, std::size_t capacity);
    // Empties the list; a block's own value goes to the table.
    void Unblock();
    // Frees the block and forgets the own value wherever it is.
    void Drop() noexcept;
    long double OwnOutside() const;
    void KeepOutside(long double v);
    // The value the table holds for this list, taken out of it (0 if none).
    long double TakeOutside() noexcept;
    static bool Equal(const TPinRefs& a, TBauteilPin* const* b, std::size_t n);

    // The only pin, nullptr for none, or the block's address with kBlockBit set.
    TBauteilPin* one_ = nullptr;
};

// What an output drives itself on a net it shares with other outputs (JoinedOutputs: the net then
// carries their sum, or their wired OR). Reads and assigns like a long double, 0 until assigned.
// It holds nothing itself: it shares its place with the pin's JoinedOutputs, which keeps the value.
class TOwnValue {
public:
    TOwnValue(const TOwnValue&) = delete;
    TOwnValue& operator=(const TOwnValue&) = delete;

    operator long double() const { return List().Own(); }  // NOLINT: reads like a long double
    TOwnValue& operator=(long double v) {
        List().SetOwn(v);
        return *this;
    }

private:
    friend class TBauteilPin;
    TOwnValue() = default;
    ~TOwnValue() = default;

    // The list at the same place in the pin (the other member of their union).
    TPinRefs& List() const { return *std::launder(reinterpret_cast<TPinRefs*>(const_cast<TOwnValue*>(this))); }
};

class TBauteilPin {
public:
    static constexpr std::size_t kLabelLength = 10;  // ShortString[10]

    // A pin made in the place of another is a change of what that place's input reads.
    TBauteilPin() { TPinLinks::Changed(); }  // NOLINT: the union below is not trivially made
    ~TBauteilPin() { JoinedOutputs.~TPinRefs(); }
    TBauteilPin(const TBauteilPin&) = delete;
    TBauteilPin& operator=(const TBauteilPin&) = delete;

    // Pins come from a pool of their own (TObjectPool): no heap header per pin.
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;
    // Placement into storage of the caller's own, as without the pool.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // What a run reads and writes on every step comes first: the value, the input's link, the
    // text-pin flag of the label, the shared-net list and the inversion.
    long double Value = 0.0L;
    TSourceLink Source;                // inputs: the output driving the net, not owned
    TPinLabel PinLabel;                // at most 10 characters; a leading '$' makes a text pin
    union {
        // Outputs: every output on this pin's net, this one included; rebuilt at run preparation.
        TPinRefs JoinedOutputs{};
        // Outputs: what this output drives on a shared net; kept by JoinedOutputs.
        TOwnValue OwnValue;
    };
    TPinFlag Inverted;
    // The flags of a pin on a board share one byte (bits: no reference to one can be taken).
    bool WireAttached : 1 = false;
    // The stub end of a pin on a board (TPlatine::AddPinStubs): wires that end there join the pin.
    // It takes part in the wire clean-up as selected or not (it follows its component once
    // placed), and the live display keeps the level it last showed for it.
    bool HasStub : 1 = false;
    bool StubSelected : 1 = false;
    bool StubLiveHigh : 1 = false;
    // An open input: the level its component read it at last, before the input's inversion
    // (high: the Boolean and digital reads; low: read as a value, which is 0, or as a text). The
    // live display shows it, as it shows a wire's level; until the first read the rule's high.
    mutable bool OpenReadHigh : 1 = true;
    int16_t StubLength = 40;           // the stub's length in board units, set by the pin layout
    int StubNet = 0;                   // net number of the stub end during a run, 0 = none

    TPinString Text;                   // value of a text pin (Windows-1252)
    int StubX = 0;                     // free end of the pin stub, board units
    int StubY = 0;

    bool IsTextPin() const { return PinLabel.IsText(); }
    // What an input on this pin's net reads: the text as a pin value for a text pin, else Value.
    long double NetValue() const { return IsTextPin() ? TextValue() : Value; }
    // The text as a pin value (TextToPinValue).
    long double TextValue() const;
    // Text := text, Value := its pin value.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }
};

// What tests see of pins freed: while kept, a freed pin does not go back to its pool (where the next
// pin made would take its place, and a stale read would find a live pin) but is kept aside, its
// bytes cleared and its value set to a mark no circuit drives, so that whatever still reads it reads
// the mark, and whatever still writes it leaves another value there. Only the freeing of pins asks
// whether they are kept.
class TRemovedPins {
public:
    static constexpr long double kMark = -7.0e4321L;

    // Off: the pins kept so far go back to the pool.
    static void Keep(bool on);
    static bool IsRemoved(const TBauteilPin* pin);
    // The pins kept since Keep(true), and how many of them no longer hold the mark.
    static std::size_t Count();
    static std::size_t Written();
};

// The pins of one side of a component, owned: reads like a std::vector<std::unique_ptr<TBauteilPin>>
// whose places are read-only from outside (the pins themselves are not): a place changes only
// through push_back and clear, which count as changes of the pin links (TPinLinks).
// Nearly every component has one or two pins a side, so the list is two words: up to two pins in
// its own places (their count is that of the places in use), more in a block on the heap, whose
// address, count and capacity the two words then hold (the count with the lowest bit of the second
// word set, which a pin's address never has). Every place up to the capacity holds a (possibly
// empty) pointer.
class TOwnedPins {
public:
    using value_type = std::unique_ptr<TBauteilPin>;
    using size_type = std::size_t;
    using reference = const value_type&;
    using const_reference = const value_type&;
    using iterator = const value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<const_iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TOwnedPins() : few_{} {}
    TOwnedPins(const TOwnedPins&) = delete;
    TOwnedPins& operator=(const TOwnedPins&) = delete;
    ~TOwnedPins() {
        clear();
        Release();
    }

    std::size_t size() const {
        if (OnHeap()) return heap_.Count >> 1;
        return few_[0] == nullptr ? 0 : few_[1] == nullptr ? 1 : 2;
    }
    bool empty() const { return OnHeap() ? heap_.Count >> 1 == 0 : few_[0] == nullptr; }
    std::size_t capacity() const { return OnHeap() ? heap_.Capacity : kFew; }

    const value_type& operator[](std::size_t i) const {
        if constexpr (kCheckedPinIndex) {
            if (i >= size()) PinIndexOutside(i, size());
        }
        return Data()[i];
    }
    const value_type& at(std::size_t i) const {
        if (i >= size()) ThrowOutOfRange();
        return Data()[i];
    }
    // The pin at index i, nullptr outside the list: what a run's pin reads use.
    TBauteilPin* PinAt(std::size_t i) const {
        if (!OnHeap()) [[likely]]
            return i < kFew ? few_[i].get() : nullptr;
        return i < (heap_.Count >> 1) ? heap_.Places[i].get() : nullptr;
    }
    const value_type& front() const { return Data()[0]; }
    const value_type& back() const { return Data()[size() - 1]; }
    const value_type* data() const { return Data(); }

    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + size(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void push_back(value_type pin) {
        const std::size_t n = size();
        // An empty pointer in the list's own places would not count: the block holds it.
        if (n == capacity() || (pin == nullptr && !OnHeap())) Grow(std::max<std::size_t>(capacity() * 2, n + 1));
        if (OnHeap()) {
            heap_.Places[n] = std::move(pin);
            heap_.Count += 2;
        } else {
            few_[n] = std::move(pin);
        }
        TPinLinks::Changed();
    }
    void reserve(std::size_t n) {
        if (n > capacity()) Grow(n);
    }
    // Frees the pins, first to last; the capacity stays.
    void clear() {
        if (OnHeap()) {
            for (std::size_t i = 0; i < (heap_.Count >> 1); ++i) heap_.Places[i].reset();
            heap_.Count = 1;
        } else {
            for (value_type& place : few_) place.reset();
        }
        TPinLinks::Changed();
    }

private:
    static constexpr std::size_t kFew = 2;
    struct THeapPlaces {
        value_type* Places;
        uint32_t Count;  // the count times two, plus one: the mark of a block
        uint32_t Capacity;
    };
    static_assert(sizeof(THeapPlaces) == 2 * sizeof(value_type));

    // The mark lies where the second place's lowest address bit is (little-endian words).
    bool OnHeap() const {
        uint32_t low = 0;
        std::memcpy(&low, reinterpret_cast<const char*>(this) + sizeof(value_type), sizeof(low));
        return (low & 1U) != 0;
    }
    value_type* Data() { return OnHeap() ? heap_.Places : few_; }
    const value_type* Data() const { return OnHeap() ? heap_.Places : few_; }
    void Grow(std::size_t n);
    void Release();
    [[noreturn]] static void ThrowOutOfRange();

    union {
        value_type few_[kFew];  // up to kFew pins in the list's own places
        THeapPlaces heap_;      // more: the places on the heap
    };
};

}  // namespace nemrix
