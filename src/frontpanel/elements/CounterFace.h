#pragma once
// What the counter component asks of its counter display element.
#include <cstdint>
#include <string>
#include <limits>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The count with what counting needs of the element (its range and preset), kept in a step value
// (frontpanel/StepValue.h) so that the step counts where it stores, by the element's rules: every
// counted edge counts, and the refresh shows the count reached.
struct TCounterTrack {
    int32_t Count = 0;
    int32_t Maximum = 9999;  // from the element: the largest count its digits show
    int32_t Preset = 0;      // from the element

    // A count above the range wraps to 0, one below 0 to the maximum; true: the count was set
    // (another than the one held).
    bool SetCount(int32_t value) {
        if (value == Count) return false;
        if (value > Maximum) value = 0;
        if (value < 0) value = Maximum;
        Count = value;
        return true;
    }
    bool CountUp() { return Count < std::numeric_limits<int32_t>::max() && SetCount(Count + 1); }
    bool CountDown() { return SetCount(Count - 1); }
};

class TCounterFace : public virtual TElementOps {
public:
    virtual int32_t Count() const = 0;
    virtual void SetCount(int32_t value) = 0;  // wraps at the digit range
    virtual void CountUp() = 0;
    virtual void CountDown() = 0;
    virtual int32_t Preset() const = 0;
    // The padded digits the display drew last.
    virtual const std::string& LastDigits() const = 0;
    // The count as the step counts without a call (nullptr: through the setters above).
    virtual TStepValue<TCounterTrack>* StepCount() { return nullptr; }
};

}  // namespace nemrix
