#pragma once
// What the thumbwheel component asks of its element: the queue of notches turned, oldest first.
#include <deque>

#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// One notch of the thumbwheel.
struct TWheelEvent {
    int Direction = 1;  // 1 up, 0 down
};

class TRaendelFace : public virtual TElementOps {
public:
    virtual std::deque<TWheelEvent>& StepQueue() = 0;
};

}  // namespace nemrix
