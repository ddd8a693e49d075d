#pragma once
// What the ASCII display component asks of its element.
#include <cstdint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The bytes a step hands the element without a call, in the order they were clocked in: the step
// writes byte Count into Bytes and counts it (with the buffer full it hands the byte to PutChar
// instead). The element takes them all, in order, at the display refresh, and before a byte or a
// clearing that reaches it through its calls and before anything asks for its lines. They are a
// step value (TStepValue<TAsciiStepBytes>): held inside the component while it is attached. 128
// bytes keep the component within a place of the components' pools (TBauteil::kPooledBytes), so
// that components made one after another lie one after another in memory.
struct TAsciiStepBytes {
    static constexpr int kCapacity = 128;
    int32_t Count = 0;
    uint8_t Bytes[kCapacity] = {};
};

class TAsciiFace : public virtual TElementOps {
public:
    // One byte: BEL beeps, BS deletes, LF is ignored, CR starts a line, DC2 clears, others append.
    virtual void PutChar(uint8_t code) = 0;
    virtual void ClearText() = 0;
    // The step's bytes (nullptr: the step hands them to PutChar).
    virtual TStepValue<TAsciiStepBytes>* StepBytes() { return nullptr; }
};

}  // namespace nemrix
