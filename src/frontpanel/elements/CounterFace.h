#pragma once
// What the counter component asks of its counter display element.
#include <cstdint>
#include <string>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TCounterFace : public virtual TElementOps {
public:
    virtual int32_t Count() const = 0;
    virtual void SetCount(int32_t value) = 0;  // wraps at the digit range
    virtual void CountUp() = 0;
    virtual void CountDown() = 0;
    virtual int32_t Preset() const = 0;
    // The padded digits the display drew last.
    virtual const std::string& LastDigits() const = 0;
};

}  // namespace nemrix
