#pragma once
// How the display components that read several inputs in every step (counter, hex and
// seven-segment digits, LED, text and ASCII displays) read them: from a table of the inputs'
// sources and inversions that the component keeps next to the rest of its step data, so that a
// step touches the outputs that drive its inputs and nothing of its own pins.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/model/Iobt.h"

namespace nemrix {

// The sources and inversions of a component's first N inputs, taken from its pins. A table is
// current while the pin links have not changed since it was taken (TPinLinks: every Source or
// Inverted set, every pin made, every change of a pin list counts), and Current takes it again
// otherwise; so it reads every input exactly as the component's own reads would at that moment
// (GetInputBool, GetInputValue, GetInputDigital): open and inverted inputs, text sources, NaN. An
// input beyond the pin list (a damaged file) reads like an open one, as there. Reading a text
// source's value still goes through the source pin, as there.
template <std::size_t N>
class TInputTable {
    static_assert(N >= 1 && N <= 32, "one bit per input in a 32-bit word");

public:
    TInputTable() = default;
    TInputTable(const TInputTable&) = delete;
    TInputTable& operator=(const TInputTable&) = delete;

    // The table of the component's inputs as they are linked now.
    const TInputTable& Current(const TIOBauteil& component) {
        if (taken_ != TPinLinks::Now()) [[unlikely]] Take(component);
        return *this;
    }

    // Bit k: the Boolean read of input first + k, for count inputs (first + count <= N).
    unsigned Bits(std::size_t first, std::size_t count) const {
        unsigned high = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const TBauteilPin* source = sources_[first + k];
            // An open input reads high before its inversion.
            const bool b = source == nullptr || High(*source);
            high |= static_cast<unsigned>(b) << k;
        }
        const unsigned mask = count < 32 ? (1u << count) - 1 : ~0u;
        return high ^ ((inverted_ >> first) & mask);
    }
    bool Bool(std::size_t i) const { return Bits(i, 1) != 0; }
    long double Value(std::size_t i) const {
        const TBauteilPin* source = sources_[i];
        const long double v = source != nullptr ? source->NetValue() : 0.0L;
        return Inverted(i) ? -v : v;
    }
    long double Digital(std::size_t i) const {
        const TBauteilPin* source = sources_[i];
        if (source == nullptr) return Inverted(i) ? TIOBauteil::kPinLow : TIOBauteil::kPinHigh;
        const long double v = source->NetValue();
        if (!Inverted(i)) return v;
        return v > TIOBauteil::kPinThreshold ? TIOBauteil::kPinLow : TIOBauteil::kPinHigh;
    }

    // source.NetValue() >= kPinThreshold, read from the bits of the source's value without loading
    // it into the FPU, and to the bit as the FPU compares: negative values, NaN and the encodings
    // the FPU refuses (an exponent without the integer bit) are below, +infinity above.
    static bool High(const TBauteilPin& source) {
        static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended format");
        if (source.IsTextPin()) [[unlikely]] return source.TextValue() >= TIOBauteil::kPinThreshold;
        uint64_t significand = 0;
        uint16_t signAndExponent = 0;
        std::memcpy(&significand, &source.Value, sizeof significand);
        std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&source.Value) + 8, sizeof signAndExponent);
        // 2.5: exponent 0x4000 (bias 0x3FFF), significand 1.01 binary.
        constexpr uint16_t kExponent = 0x4000;
        constexpr uint64_t kSignificand = uint64_t{0xA} << 60;
        const bool integerBit = (significand >> 63) != 0;
        const bool notANumber = signAndExponent == 0x7FFF && (significand << 1) != 0;
        const bool atLeast = signAndExponent > kExponent || (signAndExponent == kExponent && significand >= kSignificand);
        return signAndExponent < 0x8000 && integerBit && atLeast && !notANumber;
    }

private:
    bool Inverted(std::size_t i) const { return ((inverted_ >> i) & 1u) != 0; }

    [[gnu::noinline]] void Take(const TIOBauteil& component) {
        taken_ = TPinLinks::Now();  // first: a change while taking makes the table old again
        inverted_ = 0;
        const std::size_t size = component.Inputs.size();
        for (std::size_t i = 0; i < N; ++i) {
            const TBauteilPin* pin = i < size ? component.Inputs[i].get() : nullptr;
            sources_[i] = pin != nullptr ? static_cast<const TBauteilPin*>(pin->Source) : nullptr;
            if (pin != nullptr && pin->Inverted) inverted_ |= 1u << i;
        }
    }

    uint64_t taken_ = 0;  // the pin links' count when taken; never 0, so a new table is old
    uint32_t inverted_ = 0;  // bit i: input i is inverted
    const TBauteilPin* sources_[N] = {};
};

}  // namespace nemrix
