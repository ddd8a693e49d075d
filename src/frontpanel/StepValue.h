#pragma once
// Values that a component's step hands its front-panel element without a call (see TStepMark).
// Engine side: the element classes own them, the components reach them through their faces
// (TStepValueRef in frontpanel/elements/ElementOps.h), the display refresh takes them.
#include <cstddef>

namespace nemrix {

class TFP_Element;

// A value that a component's step writes without calling its element: the element owns it and
// applies it at the display refresh (or when it is asked for what it shows); the component finds
// it once through the element's face (TStepValueRef) and then only compares and stores. The first
// change since the last refresh enters the value in the queue of changed values; the refresh
// first takes every queued value (the element applies it with its ordinary setter, which marks
// the element changed) and then repaints the marked elements. An element's own setters store the
// value too, so that the value held is always the one set last, from whichever side.
//
// Where the value is held: the element's value (its home) holds it until a component's
// reference attaches a value of its own to it (TStepValueRef keeps one inside the component, in
// memory the step touches anyway). From then on the attached value holds it, and the element's
// value reads, stores and queues there; when either side goes away the other holds it alone
// again (the element's value takes back the value held and, when it waited, its place in the
// queue).
class TStepMark {
public:
    explicit TStepMark(TFP_Element* owner) : owner_(owner) {}
    ~TStepMark();
    TStepMark(const TStepMark&) = delete;
    TStepMark& operator=(const TStepMark&) = delete;

    TFP_Element* Owner() const { return owner_; }
    // The value changed since the element last applied it.
    bool Queued() const { return queued_ >= 0 || (held_ != this && held_->queued_ >= 0); }
    // Out of the queue (the element applied the value on its own).
    void Unqueue();
    // A component's value is attached to this element's value (or this one to an element's).
    bool Attached() const { return peer_ != nullptr; }
    // This value, or the one attached to it and holding it.
    bool Is(const TStepMark& value) const { return &value == this || &value == held_; }

protected:
    void Mark() {
        if (queued_ < 0) Enqueue();
    }
    void MarkHeld() { held_->Mark(); }
    // Attaches this (a component's value, not attached) to an element's value that has none
    // attached; false when it has one.
    bool AttachTo(TStepMark& home);
    // This component's value gives the element's value back what it holds (copy: from the one
    // holding to the home).
    void Detach(void (*copy)(TStepMark& from, TStepMark& to));

    // The words a component's step never reads of its own value come first (held_, peer_), so
    // that a holder can leave them on a cache line of their own (kColdHead bytes); then what it
    // reads: the owner, which the step compares with its element (an attached value's owner is
    // cleared when it is let go), whether the value is queued (queued_), and after them the value.
    TStepMark* held_ = this;  // where the value is held: this, or the value attached to this one
    TStepMark* peer_ = nullptr;  // the element's value: the one attached; a component's: the element's
    TFP_Element* owner_;
    int queued_ = -1;  // the place in the queue (last: a small value may follow in its padding)

public:
    static constexpr std::size_t kColdHead = 2 * sizeof(void*);

private:
    friend void TakeStepMarks();
    void Enqueue();
    void UnqueueThis();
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
    ~TStepValue() {
        if (peer_ != nullptr && held_ == this) Detach();  // a component's value gives its value back
    }
    const T& Value() const { return Held().value_; }
    // From the step: a value other than the one held is stored and queued.
    void Set(const T& value) {
        TStepValue& held = Held();
        if (value == held.value_) return;
        held.value_ = value;
        held.Mark();
    }
    // Stored and queued, for a step that compared itself.
    void Put(const T& value) {
        TStepValue& held = Held();
        held.value_ = value;
        held.Mark();
    }
    // Stored without queuing: the element's own setters, which apply the value at once.
    void Store(const T& value) { Held().value_ = value; }
    // Set, Put and Edit of a value that always holds its own (a component's: no other value is
    // ever attached to it), without asking where the value is held.
    void SetOwn(const T& value) {
        if (value == value_) return;
        value_ = value;
        Mark();
    }
    void PutOwn(const T& value) {
        value_ = value;
        Mark();
    }
    T& EditOwn() { return value_; }
    const T& OwnValue() const { return value_; }
    void TouchOwn() { Mark(); }
    // The value held, to change in place (a value whose parts the step works on); Touch queues it
    // when the change is one to show.
    T& Edit() { return Held().value_; }
    void Touch() { MarkHeld(); }

    // A component's value (TStepValueRef): holds the element's value from now on, or false when
    // another component's value does.
    bool AttachTo(TStepValue& home) {
        if (!TStepMark::AttachTo(home)) return false;
        value_ = home.value_;
        return true;
    }
    void Detach() {
        TStepMark::Detach([](TStepMark& from, TStepMark& to) {
            static_cast<TStepValue&>(to).value_ = static_cast<TStepValue&>(from).value_;
        });
    }
    // The element's value takes the value back from the component's attached to it (when the
    // element no longer hands it out as it did: the component looks for it again).
    void Release() {
        if (held_ != this) static_cast<TStepValue*>(held_)->Detach();
    }

private:
    TStepValue& Held() { return *static_cast<TStepValue*>(held_); }
    const TStepValue& Held() const { return *static_cast<const TStepValue*>(held_); }

    T value_;
};

}  // namespace nemrix
