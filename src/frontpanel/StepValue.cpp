#include "frontpanel/StepValue.h"

#include <cstddef>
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

TStepMark::~TStepMark() {
    if (held_ != this) {
        // The element's value goes first: the attached value is on its own (its reference finds
        // it unattached and looks for the element again).
        held_->peer_ = nullptr;
        held_->owner_ = nullptr;
        held_->UnqueueThis();
        held_ = this;
        peer_ = nullptr;
    }
    UnqueueThis();
}

void TStepMark::UnqueueThis() {
    if (queued_ < 0) return;
    std::vector<TStepMark*>& marks = StepQueue().Marks;
    if (static_cast<std::size_t>(queued_) < marks.size() && marks[std::size_t(queued_)] == this) {
        marks[std::size_t(queued_)] = nullptr;
    }
    queued_ = -1;
}

void TStepMark::Unqueue() {
    UnqueueThis();
    if (held_ != this) held_->UnqueueThis();
}

bool TStepMark::AttachTo(TStepMark& home) {
    if (&home == this || home.peer_ != nullptr || peer_ != nullptr) return false;
    owner_ = home.owner_;
    peer_ = &home;
    home.peer_ = this;
    home.held_ = this;
    return true;
}

void TStepMark::Detach(void (*copy)(TStepMark& from, TStepMark& to)) {
    TStepMark* home = peer_;
    if (home == nullptr || held_ != this) return;
    copy(*this, *home);
    home->held_ = home;
    home->peer_ = nullptr;
    peer_ = nullptr;
    owner_ = nullptr;
    if (queued_ >= 0) {
        // The value waits: the element's value waits in its place.
        UnqueueThis();
        home->Mark();
    }
}

void TStepMark::Enqueue() {
    static_assert(offsetof(TStepMark, owner_) == kColdHead, "the words a step reads follow the cold head");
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
