#pragma once
// The logic inputs of a display component read as bits, for the steps that read several of them
// in every step (hex and seven-segment digits, text and ASCII displays).
#include <cstddef>

#include "core/model/Iobt.h"

namespace nemrix {

// The Boolean reads of `count` (at most 32) inputs from input `first` on, bit k for input
// first + k, each exactly as GetInputBool reads it (an input beyond the list reads high), in one
// pass over the pin list.
inline unsigned InputBits(const TIOBauteil& component, std::size_t first, std::size_t count) {
    const std::size_t size = component.Inputs.size();
    const auto* pins = component.Inputs.data();
    unsigned bits = 0;
    if (first + count <= size) [[likely]] {
        for (std::size_t k = 0; k < count; ++k) {
            bits |= static_cast<unsigned>(TIOBauteil::InputPinBool(pins[first + k].get())) << k;
        }
        return bits;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const TBauteilPin* pin = first + k < size ? pins[first + k].get() : nullptr;
        bits |= static_cast<unsigned>(TIOBauteil::InputPinBool(pin)) << k;
    }
    return bits;
}

}  // namespace nemrix
