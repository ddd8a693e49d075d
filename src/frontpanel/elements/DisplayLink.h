#pragma once
// The link of a display component whose step reads its first input and hands its element one
// value (LED, lamp, LED bar, luminous bar, numeric display): the element, its face, the step value
// attached as TStepLink keeps it, and the input's source and inversion as TInputTable keeps them,
// laid out so that a step touches one cache line of it (more only for a value larger than a
// few words) besides the component's first two and the source pin.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/model/Iobt.h"
#include "frontpanel/elements/ExtendedBits.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// Nothing kept beside the link.
struct TNoKeep {};

// A component's element link for a step that hands its element one value read from input 0.
// Linked compares the element pointer and looks the face and the value up again only when the
// element changed or its attached value was left alone (as TStepLink does). Input0Bool and
// Input0Value read input 0 exactly as GetInputBool(0) and GetInputValue(0) (open and missing
// inputs, inversion, text sources, NaN), from the source and inversion taken from the pin while
// the pin links have not changed since (TPinLinks); so the step touches neither the pin list nor
// the pin. TKeep: a few bytes of the component's own step state on the same line (the level or
// value last passed on).
//
// Layout (two or more cache lines): the first holds what only the look-up and the face's setters
// read (the face, the step value's first words: TStepMark::kColdHead); every step reads from the
// second on: the attached value's owner (the element it is attached to: one comparison with the
// component's element tells that the value is still attached to it), whether it is queued, the
// value, the pin links' count when the input was taken, the input's source and inversion, the kept
// state.
template <class TFace, class V, TStepValue<V>* (TFace::*Which)(), class TKeep = TNoKeep>
class alignas(64) TDisplayLink {
public:
    TDisplayLink() = default;
    TDisplayLink(const TDisplayLink&) = delete;
    TDisplayLink& operator=(const TDisplayLink&) = delete;

    // What a step can do now: kNone, the component has no element (the step returns); kFast,
    // its value is attached and input 0's source and inversion are current (Held, SourceNow,
    // Inverted); kSlow, anything else (the step takes the general way: Linked, Value, Source).
    // The attached value's owner is the component's element exactly while the value is attached
    // to it (letting it go clears the owner), so one comparison tells that the element is the one
    // looked up last, that it hands out this face's value and that the value is still attached;
    // a component without an element has no attached value either and compares the same words
    // before it returns. (No element with an unattached value: nothing for the step to do, the
    // next element is looked up when it comes.)
    enum TState { kNoElement, kFast, kSlow };
    template <class TComponent>
    TState State(const TComponent& component) const {
        TFP_Element* const element = component.FrontElement;
        if (element != held_.Owner()) [[unlikely]] return kSlow;
        if (element == nullptr) [[unlikely]] return kNoElement;
        if ((taken_ & ~kNotSourced) != TPinLinks::Now()) [[unlikely]] return kSlow;
        return kFast;
    }
    // State for a step whose fast way takes input 0 only from a source and not inverted: kFast
    // also means that SourceNow() is not nullptr nor a text pin and Inverted() false. One compare
    // for the pin links, the source and the inversion.
    template <class TComponent>
    TState SourcedState(const TComponent& component) const {
        TFP_Element* const element = component.FrontElement;
        if (element != held_.Owner()) [[unlikely]] return kSlow;
        if (element == nullptr) [[unlikely]] return kNoElement;
        if (taken_ != TPinLinks::Now()) [[unlikely]] return kSlow;
        return kFast;
    }
    // In the state kFast: the value, input 0's source (nullptr: open, or no input).
    TStepValue<V>& Held() { return held_; }
    const TBauteilPin* SourceNow() const { return source_; }

    // The component has an element with this face.
    template <class TComponent>
    bool Linked(const TComponent& component) {
        // An attached value left alone: its element went away (another may stand at its address).
        if (component.FrontElement != element_ || ((mode_ & kModes) == kAttached && !held_.Attached())) [[unlikely]] {
            Resolve(component.FrontElement);
        }
        return (mode_ & kModes) != kNone;
    }
    // The element's face, or nullptr (no element, or one of another kind).
    template <class TComponent>
    TFace* Get(const TComponent& component) {
        return Linked(component) ? face_ : nullptr;
    }
    // The face as the last Linked found it.
    TFace* Face() const { return face_; }
    // The step value as the last Linked found it, or nullptr: the element takes its values through
    // the face's setters (the face hands out none, or another component's value holds the
    // element's). It holds its own value: the step uses SetOwn, PutOwn, EditOwn, TouchOwn.
    TStepValue<V>* Value() { return (mode_ & kModes) == kAttached ? &held_ : nullptr; }

    // Input 0's source (nullptr: open, or no input) and inversion, taken again when the pin links
    // changed.
    const TBauteilPin* Source(const TIOBauteil& component) {
        if ((taken_ & ~kNotSourced) != TPinLinks::Now()) [[unlikely]] Take(component);
        return source_;
    }
    // After Source.
    bool Inverted() const { return inverted_; }
    // GetInputBool(0).
    bool Input0Bool(const TIOBauteil& component) {
        const TBauteilPin* source = Source(component);
        if (source == nullptr) return !inverted_;
        return (source->NetValue() >= TIOBauteil::kPinThreshold) != inverted_;
    }
    // GetInputValue(0).
    long double Input0Value(const TIOBauteil& component) {
        const TBauteilPin* source = Source(component);
        const long double v = source != nullptr ? source->NetValue() : 0.0L;
        return inverted_ ? -v : v;
    }

    TKeep& Keep() { return keep_; }
    const TKeep& Keep() const { return keep_; }

private:
    // mode_: one of the modes.
    enum : uint8_t { kNone, kSetters, kAttached, kModes = 3 };
    // In taken_ unless input 0 has a source that is no text pin and is not inverted (as taken
    // last: a pin's text flag changes the pin links too): the pin links' count never comes so
    // far, so such a link never reads as current at SourcedState's comparison.
    static constexpr uint64_t kNotSourced = uint64_t{1} << 63;

    [[gnu::noinline]] void Resolve(TFP_Element* element) {
        // What the kept state takes from the value before it leaves (the value may go with the
        // element it was attached to).
        if constexpr (requires { keep_.Leaving(held_.OwnValue()); }) keep_.Leaving(held_.OwnValue());
        held_.Detach();
        element_ = element;
        face_ = ElementOps<TFace>(element_);
        TStepValue<V>* home = face_ != nullptr ? (face_->*Which)() : nullptr;
        const uint8_t mode = face_ == nullptr ? kNone : home != nullptr && held_.AttachTo(*home) ? kAttached : kSetters;
        mode_ = mode;
    }
    [[gnu::noinline]] void Take(const TIOBauteil& component) {
        const uint64_t now = TPinLinks::Now();  // first: a change while taking makes it old again
        const TBauteilPin* pin = component.Inputs.empty() ? nullptr : component.Inputs[0].get();
        source_ = pin != nullptr ? static_cast<const TBauteilPin*>(pin->Source) : nullptr;
        inverted_ = pin != nullptr && pin->Inverted;  // a missing input reads as an open one
        const bool sourced = source_ != nullptr && !inverted_ && !source_->IsTextPin();
        taken_ = now | (sourced ? 0 : kNotSourced);
    }

    static_assert(alignof(TStepValue<V>) <= 16, "the step value starts kColdHead bytes before a line");

    // The first line.
    TFace* face_ = nullptr;
    std::byte gap_[64 - TStepMark::kColdHead - sizeof(TFace*)];
    // From the second line on.
    TStepValue<V> held_{nullptr, V{}};
    // The pin links' count when taken (and kNotSourced); never 0, so a new link takes first.
    uint64_t taken_ = 0;
    const TBauteilPin* source_ = nullptr;
    TFP_Element* element_ = nullptr;  // the element looked up last (the step reads the owner)
    uint8_t mode_ = kNone;
    bool inverted_ = false;
    [[no_unique_address]] TKeep keep_{};
};

}  // namespace nemrix
