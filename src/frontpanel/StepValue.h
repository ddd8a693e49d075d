#pragma once
// Values that a component's step hands its front-panel element without a call (see TStepMark).
// Engine side: the element classes own them, the components reach them through their faces
// (TStepValueRef in frontpanel/elements/ElementOps.h), the display refresh takes them.
#include <cstddef>

namespace nemrix {

class TFP_Element;

// A value that a component's step writes straight into its element: the element owns it and
// applies it at the display refresh (or when it is asked for what it shows); the component finds
// it once through the element's face (TStepValueRef) and then only compares and stores. The first
// change since the last refresh enters the value in the queue of changed values; the refresh
// first takes every queued value (the element applies it with its ordinary setter, which marks
// the element changed) and then repaints the marked elements. An element's own setters store the
// value too, so that the value held is always the one set last, from whichever side.
class TStepMark {
public:
    explicit TStepMark(TFP_Element* owner) : owner_(owner) {}
    ~TStepMark();
    TStepMark(const TStepMark&) = delete;
    TStepMark& operator=(const TStepMark&) = delete;

    TFP_Element* Owner() const { return owner_; }
    // The value changed since the element last applied it.
    bool Queued() const { return queued_ >= 0; }
    // Out of the queue (the element applied the value on its own).
    void Unqueue();

protected:
    void Mark() {
        if (queued_ < 0) Enqueue();
    }

private:
    friend void TakeStepMarks();
    void Enqueue();

    TFP_Element* owner_;
    int queued_ = -1;  // the place in the queue
};

// What the widget side does with a value taken from the queue (the element applies it), and at
// the first value queued after a refresh (the frame timer starts).
struct TStepMarkHooks {
    void (*Taken)(TStepMark& value) = nullptr;
    void (*First)() = nullptr;
};
void SetStepMarkHooks(const TStepMarkHooks& hooks);
// Every queued value to the Taken hook, in the order queued; the queue is empty afterwards (a
// value queued again while they are taken waits for the next call).
void TakeStepMarks();
// The number of values queued now.
std::size_t QueuedStepMarks();

template <class T>
class TStepValue : public TStepMark {
public:
    TStepValue(TFP_Element* owner, T initial) : TStepMark(owner), value_(initial) {}
    const T& Value() const { return value_; }
    // From the step: a value other than the one held is stored and queued.
    void Set(const T& value) {
        if (value == value_) return;
        value_ = value;
        Mark();
    }
    // Stored and queued, for a step that compared itself.
    void Put(const T& value) {
        value_ = value;
        Mark();
    }
    // Stored without queuing: the element's own setters, which apply the value at once.
    void Store(const T& value) { value_ = value; }

private:
    T value_;
};

}  // namespace nemrix
