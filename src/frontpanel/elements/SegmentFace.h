#pragma once
// What the seven-segment component asks of its element.
#include <cstdint>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TSegmentFace : public virtual TElementOps {
public:
    // Sets all seven segments from the pattern (bit 0 = a … bit 6 = g) at once and marks the
    // element changed when a segment changed; the digit is built at the display refresh.
    virtual void ShowSegments(uint8_t pattern) = 0;
    // The pattern as the step sets it without a call (nullptr: through ShowSegments).
    virtual TStepValue<uint8_t>* StepPattern() { return nullptr; }
    // Every segment off.
    virtual void SwitchSegmentsOff() = 0;
    // The segments the display holds (bit 0 = a … bit 6 = g).
    virtual uint8_t SegmentPattern() const = 0;
};

}  // namespace nemrix
