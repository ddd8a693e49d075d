#pragma once
// How the display components that read several inputs in every step (counter, hex and
// seven-segment digits, LED, text and ASCII displays) read them: from a table of the inputs'
// sources and inversions that the component keeps next to the rest of its step data, so that a
// step touches the outputs that drive its inputs and nothing of its own pins.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/Iobt.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The source of every open input in an input table: a pin of its own driving high, so that a
// Boolean read asks nothing more of an input (the value reads ask for it by its address).
struct TOpenInputSource : TBauteilPin {
    TOpenInputSource() { Value = TIOBauteil::kPinHigh; }
};
inline const TOpenInputSource kOpenSource{};

// The sources and inversions of a component's first N inputs, taken from its pins. A table is
// current while the pin links have not changed since it was taken (TPinLinks: every Source or
// Inverted set, every pin made, every change of a pin list counts), and Current takes it again
// otherwise; so it reads every input exactly as the component's own reads would at that moment
// (GetInputBool, GetInputValue, GetInputDigital): open and inverted inputs, text sources, NaN. An
// input beyond the pin list (a damaged file) reads like an open one, as there. Reading a text
// source's value still goes through the source pin, as there.
template <std::size_t N>
class TInputTable {
    static_assert(N >= 1 && N <= 16, "one bit per input in a 16-bit word");

public:
    TInputTable() = default;
    TInputTable(const TInputTable&) = delete;
    TInputTable& operator=(const TInputTable&) = delete;

    // The table of the component's inputs as they are linked now.
    const TInputTable& Current(const TIOBauteil& component) {
        if (taken_ != TPinLinks::Now()) [[unlikely]] Renew(component);
        return *this;
    }
    // The same; relinked: some pin's links changed since the table was taken last (the table was
    // taken again now).
    const TInputTable& Current(const TIOBauteil& component, bool& relinked) {
        relinked = false;
        if (taken_ != TPinLinks::Now()) [[unlikely]] relinked = Renew(component);
        return *this;
    }
    // The table is current, no input is inverted, no source is a text pin and the step did not
    // ask to read it otherwise (ReadOtherwise): one comparison, for a step that keeps what it
    // worked out from the inputs' values.
    bool Usual() const { return taken_ == TPinLinks::Now(); }
    // otherwise: Usual is false, and so is the first comparison of Current and CurrentBits, until
    // the table is taken again or the step calls this with false.
    void ReadOtherwise(bool otherwise) {
        const bool other = otherwise || inverted_ != 0 || text_ != 0;
        taken_ = (taken_ & ~kReadOtherwise) | (other ? kReadOtherwise : 0);
    }
    // Current(component).Bits(first, count), for a step: a table that is current, with no input
    // inverted and no text source (the usual case), is known by one comparison.
    unsigned CurrentBits(const TIOBauteil& component, std::size_t first, std::size_t count) {
        if (taken_ == TPinLinks::Now()) [[likely]] return HighBits(first, count);
        return OtherBits(component, first, count);
    }
    unsigned CurrentBits(const TIOBauteil& component, std::size_t first, std::size_t count, bool& relinked) {
        relinked = false;
        if (taken_ == TPinLinks::Now()) [[likely]] return HighBits(first, count);
        return OtherBits(component, first, count, relinked);
    }
    // For a step that reads any other way itself (and calls nothing on its usual way): true and
    // Bits(first, count) when the table is current, with no input inverted and no text source,
    // and the sources' upper bytes decide every value (none at +infinity's: +infinity or a NaN,
    // see HighBitsOf).
    bool PlainBits(std::size_t first, std::size_t count, unsigned& bits) const {
        if (taken_ != TPinLinks::Now()) [[unlikely]] return false;
        return HighBitsOf<true>(first, count, bits);
    }

    // Bit k: the Boolean read of input first + k, for count inputs (first + count <= N).
    unsigned Bits(std::size_t first, std::size_t count) const {
        const unsigned mask = count < 32 ? (1u << count) - 1 : ~0u;
        // Text sources read their text: one by one (the table knows them, see Take).
        if (((text_ >> first) & mask) != 0) [[unlikely]] return BitsEach(first, count);
        return ValueBits(first, count);
    }
    bool Bool(std::size_t i) const { return Bits(i, 1) != 0; }

private:
    // Bits of inputs whose sources are no text pins.
    unsigned ValueBits(std::size_t first, std::size_t count) const {
        const unsigned high = HighBits(first, count);
        // high has no bit from count on; inverted_ none from N on.
        if (first == 0 && count == N) return high ^ inverted_;
        const unsigned mask = count < 32 ? (1u << count) - 1 : ~0u;
        return high ^ ((inverted_ >> first) & mask);
    }
    // The same before the inversions: bit k, the source of input first + k drives high.
    unsigned HighBits(std::size_t first, std::size_t count) const {
        unsigned high = 0;
        HighBitsOf<false>(first, count, high);
        return high;
    }
    // HighBits into high. Groups of four (or three) sources are read at once: the upper four bytes
    // of each value (sign, exponent and the significand's top 16 bits) decide against 2.5 alone,
    // as 2.5 has nothing below them; the integer bit is bit 15. Only values at +infinity's upper
    // bytes (+infinity, or a NaN) go on to HighValue, or with Refuse make it false.
    template <bool Refuse>
    bool HighBitsOf(std::size_t first, std::size_t count, unsigned& high) const {
        high = 0;
        // An open input's source is kOpenSource, which reads high before the inversion.
        std::size_t k = 0;
#if defined(__SSE2__)
        for (; k + 2 < count; k += 4) {
            const TBauteilPin* const* s = sources_ + first + k;
            const bool four = count - k > 3;
            // Of three sources the fourth place reads the word 0, as +0 would (bit 3 is 0).
            const __m128i tops = four ? TopWords(s[0], s[1], s[2], s[3]) : TopWords3(s[0], s[1], s[2]);
            if (Odd(tops)) [[unlikely]] {
                if constexpr (Refuse) {
                    return false;
                } else {
                    high |= (four ? HighBits4Each(s[0], s[1], s[2], s[3]) : HighBits4Each(s[0], s[1], s[2], s[2]) & 7u) << k;
                    continue;
                }
            }
            high |= HighOfTops(tops) << k;
        }
#endif
        for (; k < count; ++k) high |= static_cast<unsigned>(HighValue(*sources_[first + k])) << k;
        return true;
    }

public:
    // Input i's source (kOpenSource for an open input), and the inversions (bit i: input i).
    const TBauteilPin& Source(std::size_t i) const { return *sources_[i]; }
    uint32_t InvertedBits() const { return inverted_; }
    // Bit i: input i's source is a text pin (its reads take the text's value).
    uint32_t TextBits() const { return text_; }
    long double Value(std::size_t i) const {
        const TBauteilPin* source = sources_[i];
        const long double v = source != &kOpenSource ? SourceValue(i) : 0.0L;
        return Inverted(i) ? -v : v;
    }
    long double Digital(std::size_t i) const {
        const TBauteilPin* source = sources_[i];
        if (source == &kOpenSource) return Inverted(i) ? TIOBauteil::kPinLow : TIOBauteil::kPinHigh;
        const long double v = SourceValue(i);
        if (!Inverted(i)) return v;
        return v > TIOBauteil::kPinThreshold ? TIOBauteil::kPinLow : TIOBauteil::kPinHigh;
    }

    // source.NetValue() >= kPinThreshold, read from the bits of the source's value without loading
    // it into the FPU, and to the bit as the FPU compares: negative values, NaN and the encodings
    // the FPU refuses (an exponent without the integer bit) are below, +infinity above.
    static bool High(const TBauteilPin& source) {
        if (source.IsTextPin()) [[unlikely]] return source.TextValue() >= TIOBauteil::kPinThreshold;
        return HighValue(source);
    }
    // The same for a source that is not a text pin.
    static bool HighValue(const TBauteilPin& source) {
        static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended format");
        // The upper eight of the value's ten bytes: sign, exponent and the significand's top 48
        // bits, of which the integer bit is bit 47. They order the non-negative values as the
        // values order, and 2.5 has nothing in the 16 bits left out, so they decide against it.
        uint64_t upper = 0;
        std::memcpy(&upper, reinterpret_cast<const char*>(&source.Value) + 2, sizeof upper);
        constexpr uint64_t kThreshold = 0x4000'A000'0000'0000;  // 2.5: exponent 0x4000, significand 1.01 binary
        constexpr uint64_t kInfinity = 0x7FFF'8000'0000'0000;   // +infinity, or a NaN when the lower 16 bits are not 0
        // From 2.5 to below +infinity's: a number (integer bit) or an encoding the FPU refuses.
        if (upper - kThreshold < kInfinity - kThreshold) [[likely]] return ((upper >> 47) & 1) != 0;
        if (upper < kThreshold) [[likely]] return false;  // from +0 to below 2.5
        // +infinity, a NaN or a negative value.
        uint16_t lower = 0;
        std::memcpy(&lower, &source.Value, sizeof lower);
        return upper == kInfinity && lower == 0;
    }

    // The upper four bytes of a source's value as a signed word: sign, exponent and the
    // significand's top 16 bits (the integer bit is bit 15); a negative value gives a negative
    // word. Against 2.5 (nothing below them) and below +infinity's they decide HighValue.
    static int32_t TopOf(const TBauteilPin& source) {
        int32_t v = 0;
        std::memcpy(&v, reinterpret_cast<const char*>(&source.Value) + 6, sizeof v);
        return v;
    }
    static constexpr int32_t kTopOf2_5 = 0x40009FFF;  // one below 2.5's upper bytes
    static constexpr int32_t kTopOfInfinity = 0x7FFF8000;

#if defined(__SSE2__)
    // Some value at or above +infinity's upper bytes (+infinity, or a NaN): the upper bytes
    // cannot decide it.
    static bool Odd(__m128i tops) { return Mask(_mm_cmpgt_epi32(tops, _mm_set1_epi32(kTopOfInfinity - 1))) != 0; }
    // For values below +infinity's upper bytes: above 2.5's and the integer bit (bit 15, moved to
    // the sign bit, which Mask reads).
    static unsigned HighOfTops(__m128i tops) {
        return Mask(_mm_and_si128(_mm_cmpgt_epi32(tops, _mm_set1_epi32(kTopOf2_5)), _mm_slli_epi32(tops, 16)));
    }
    // The upper four bytes of four sources' values, as signed words (the sign bit makes a
    // negative value a negative word).
    static __m128i TopWords(const TBauteilPin* s0, const TBauteilPin* s1, const TBauteilPin* s2, const TBauteilPin* s3) {
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(TopWord(s0), TopWord(s1)), _mm_unpacklo_epi32(TopWord(s2), TopWord(s3)));
    }
    // The same of three sources; the fourth place reads the word 0, as +0 would.
    static __m128i TopWords3(const TBauteilPin* s0, const TBauteilPin* s1, const TBauteilPin* s2) {
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(TopWord(s0), TopWord(s1)), TopWord(s2));
    }
    // One source's upper four bytes in the lowest place, the others 0.
    static __m128i TopWord(const TBauteilPin* source) { return _mm_cvtsi32_si128(TopOf(*source)); }
    static unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(m))); }
    [[gnu::noinline, gnu::cold]] static unsigned HighBits4Each(const TBauteilPin* s0, const TBauteilPin* s1,
                                                              const TBauteilPin* s2, const TBauteilPin* s3) {
        return static_cast<unsigned>(HighValue(*s0)) | static_cast<unsigned>(HighValue(*s1)) << 1 |
               static_cast<unsigned>(HighValue(*s2)) << 2 | static_cast<unsigned>(HighValue(*s3)) << 3;
    }
#endif

private:
    bool Inverted(std::size_t i) const { return ((inverted_ >> i) & 1u) != 0; }
    long double SourceValue(std::size_t i) const {
        const TBauteilPin* source = sources_[i];
        return ((text_ >> i) & 1u) != 0 ? source->TextValue() : source->Value;
    }
    [[gnu::noinline, gnu::cold]] unsigned BitsEach(std::size_t first, std::size_t count) const {
        unsigned high = 0;
        for (std::size_t k = 0; k < count; ++k) high |= static_cast<unsigned>(High(*sources_[first + k])) << k;
        const unsigned mask = count < 32 ? (1u << count) - 1 : ~0u;
        return (high & mask) ^ ((inverted_ >> first) & mask);
    }

    // Takes the table again when the pin links changed since it was taken; true when it did.
    [[gnu::noinline]] bool Renew(const TIOBauteil& component) {
        if ((taken_ & ~kReadOtherwise) == TPinLinks::Now()) return false;
        Take(component);
        return true;
    }
    [[gnu::noinline]] unsigned OtherBits(const TIOBauteil& component, std::size_t first, std::size_t count,
                                         bool& relinked) {
        relinked = (taken_ & ~kReadOtherwise) != TPinLinks::Now();
        if (relinked) Take(component);
        return Bits(first, count);
    }
    [[gnu::noinline]] unsigned OtherBits(const TIOBauteil& component, std::size_t first, std::size_t count) {
        bool relinked = false;
        return OtherBits(component, first, count, relinked);
    }
    void Take(const TIOBauteil& component) {
        const uint64_t now = TPinLinks::Now();  // first: a change while taking makes the table old again
        inverted_ = 0;
        text_ = 0;
        const std::size_t size = component.Inputs.size();
        for (std::size_t i = 0; i < N; ++i) {
            const TBauteilPin* pin = i < size ? component.Inputs[i].get() : nullptr;
            const TBauteilPin* source = pin != nullptr ? static_cast<const TBauteilPin*>(pin->Source) : nullptr;
            sources_[i] = source != nullptr ? source : &kOpenSource;
            if (pin != nullptr && pin->Inverted) inverted_ = static_cast<uint16_t>(inverted_ | 1u << i);
            if (source != nullptr && source->IsTextPin()) text_ = static_cast<uint16_t>(text_ | 1u << i);
        }
        taken_ = now | (text_ != 0 || inverted_ != 0 ? kReadOtherwise : 0);
    }

    // In taken_ when some input is inverted or its source is a text pin (or the step asked for it,
    // ReadOtherwise): the pin links' count never comes so far, so such a table never reads as
    // current at the first comparison.
    static constexpr uint64_t kReadOtherwise = uint64_t{1} << 63;
    // The pin links' count when taken (and kReadOtherwise); never 0, so a new table is old.
    uint64_t taken_ = 0;
    uint16_t inverted_ = 0;  // bit i: input i is inverted
    uint16_t text_ = 0;      // bit i: input i's source is a text pin

public:
    // Four bytes of the component's own step state (the counter's last edges), in what would be
    // the table's padding: the step finds them in the cache line it reads the table from.
    uint32_t State = 0;

private:
    const TBauteilPin* sources_[N] = {};  // never nullptr once taken (kOpenSource)
};

// What the step of a display component that reads N inputs and hands its element one value
// touches, in one block: the step value attached to the element's (TStepValueRef), and the table
// of the inputs (TInputTable). The block is laid out so that what the step reads begins its second
// cache line: the attached value's owner, queue place and value, then the table's count,
// inversions and sources (for a small value and up to four inputs all in that line), and the rest
// of the value (its links, which only attaching and detaching read) ends the first; a component
// without an element reads one word of that line and returns.
//
// The value is attached while its owner is the component's element: an element that goes, or
// takes its value back, clears the owner of the value attached to it, and the next step looks
// the element up again (as TStepValueRef does after comparing the element and asking whether the
// value is still attached, in one comparison here).
template <class TFace, class V, TStepValue<V>* (TFace::*Which)(), std::size_t N>
class alignas(64) TDisplayInputs {
    // The attached value's links before its owner (TStepMark: where the value is held, the peer).
    static constexpr std::size_t kValueLinks = 16;
    static_assert(sizeof(TStepMark) == 32 && TStepMark::kColdHead == kValueLinks,
                  "a step value's owner and queue place lie in its last 16 bytes");

public:
    TDisplayInputs() = default;
    TDisplayInputs(const TDisplayInputs&) = delete;
    TDisplayInputs& operator=(const TDisplayInputs&) = delete;

    // The step's value, attached to the value of the component's element: the step stores there
    // (SetOwn, EditOwn, TouchOwn: the value always holds its own). nullptr: the component has no
    // element, or one that takes its values through the face's setters (the face hands out no
    // value, or another component's value holds the element's).
    template <class TComponent>
    TStepValue<V>* Value(const TComponent& component) {
        TFP_Element* const element = component.FrontElement;
        if (element == held_.Owner()) [[likely]] return element != nullptr ? &held_ : nullptr;
        return Resolve(element);
    }
    // The table of the inputs as they are linked now (relinked: see TInputTable::Current).
    const TInputTable<N>& Inputs(const TIOBauteil& component) { return table_.Current(component); }
    const TInputTable<N>& Inputs(const TIOBauteil& component, bool& relinked) {
        return table_.Current(component, relinked);
    }
    // Inputs(component).Bits(first, count) (TInputTable::CurrentBits).
    unsigned InputBits(const TIOBauteil& component, std::size_t first, std::size_t count) {
        return table_.CurrentBits(component, first, count);
    }
    unsigned InputBits(const TIOBauteil& component, std::size_t first, std::size_t count, bool& relinked) {
        return table_.CurrentBits(component, first, count, relinked);
    }
    // The element whose value is attached now (nullptr: none) and that value, for a step that
    // compares the element itself and leaves every other case to Value.
    const TFP_Element* AttachedOwner() const { return held_.Owner(); }
    TStepValue<V>& AttachedValue() { return held_; }
    // TInputTable::PlainBits.
    bool PlainInputBits(std::size_t first, std::size_t count, unsigned& bits) const {
        return table_.PlainBits(first, count, bits);
    }
    // The component's own four bytes of step state (TInputTable::State).
    uint32_t& State() { return table_.State; }

private:
    // Looked up again when the element changed or when the value attached last was let go.
    [[gnu::noinline]] TStepValue<V>* Resolve(TFP_Element* element) {
        if (element != element_ || attached_) {
            held_.Detach();
            element_ = element;
            TFace* face = ElementOps<TFace>(element);
            TStepValue<V>* home = face != nullptr ? (face->*Which)() : nullptr;
            attached_ = home != nullptr && held_.AttachTo(*home);
            // A value owned by another than the element (no element hands out such a value):
            // the step would look it up again in every step, so it takes the setters.
            if (attached_ && held_.Owner() != element) {
                held_.Detach();
                attached_ = false;
            }
        }
        return attached_ ? &held_ : nullptr;
    }

    TFP_Element* element_ = nullptr;  // the element last looked up
    bool attached_ = false;           // its value was attached then
    std::byte unused_[64 - kValueLinks - sizeof(TFP_Element*) - sizeof(bool)] = {};
    TStepValue<V> held_{nullptr, V{}};
    TInputTable<N> table_;
};

}  // namespace nemrix
