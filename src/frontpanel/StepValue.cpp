#include "frontpanel/StepValue.h"

#include <vector>

namespace nemrix {

namespace {

struct TStepQueue {
    std::vector<TStepMark*> Marks;  // nullptr: a value destroyed or applied while queued
    TStepMarkHooks Hooks;
};

TStepQueue& StepQueue() {
    static TStepQueue queue;
    return queue;
}

}  // namespace

TStepMark::~TStepMark() { Unqueue(); }

void TStepMark::Unqueue() {
    if (queued_ < 0) return;
    std::vector<TStepMark*>& marks = StepQueue().Marks;
    if (static_cast<std::size_t>(queued_) < marks.size() && marks[std::size_t(queued_)] == this) {
        marks[std::size_t(queued_)] = nullptr;
    }
    queued_ = -1;
}

void TStepMark::Enqueue() {
    TStepQueue& queue = StepQueue();
    queued_ = static_cast<int>(queue.Marks.size());
    queue.Marks.push_back(this);
    if (queue.Marks.size() == 1 && queue.Hooks.First != nullptr) queue.Hooks.First();
}

void SetStepMarkHooks(const TStepMarkHooks& hooks) { StepQueue().Hooks = hooks; }

void TakeStepMarks() {
    TStepQueue& queue = StepQueue();
    if (queue.Marks.empty()) return;
    std::vector<TStepMark*> marks;
    marks.swap(queue.Marks);
    for (TStepMark* mark : marks) {
        if (mark == nullptr) continue;
        mark->queued_ = -1;
        if (queue.Hooks.Taken != nullptr) queue.Hooks.Taken(*mark);
    }
    if (queue.Marks.empty()) {
        marks.clear();
        marks.swap(queue.Marks);  // the buffer serves the next frame
    }
}

std::size_t QueuedStepMarks() {
    std::size_t n = 0;
    for (const TStepMark* mark : StepQueue().Marks) n += mark != nullptr ? 1 : 0;
    return n;
}

}  // namespace nemrix
