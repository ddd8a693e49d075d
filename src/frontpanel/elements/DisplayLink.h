#pragma once
// The link of a display component whose step reads its first input and hands its element one
// value (LED, lamp, LED bar, luminous bar, numeric display): the element, its face, the step value
// attached as TStepLink keeps it, and the input's source and inversion as TInputTable keeps them,
// laid out so that a step touches one cache line of it besides the component's line that holds
// its element pointer and the source pin (a value whose step words fill that line, the bars'
// track, leaves the input to the component, which keeps it in its element pointer's line).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/model/Iobt.h"
#include "frontpanel/elements/ExtendedBits.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// Nothing kept beside the link.
struct TNoKeep {};

// Input 0's source and inversion as a display link takes them from the pin, current while the pin
// links have not changed since (TPinLinks: an input's Source or a pin's Inverted set, a pin made, a
// pin made a text pin or no longer one, a pin list changed), in two words: the count when taken,
// with whether the input is sourced (a source that is no text pin, not inverted) and inverted in
// its top bits, and the source. Source, Input0Bool and Input0Value read input 0 exactly as
// GetInputBool(0) and GetInputValue(0) (open and missing inputs, inversion, text sources, NaN).
class TLinkInput {
public:
    // One comparison: current, with a source that is no text pin and no inversion.
    bool Sourced() const { return taken_ == TPinLinks::Now(); }
    // Current (any source and inversion).
    bool Current() const { return (taken_ & ~(kNotSourced | kInverted)) == TPinLinks::Now(); }
    // While current: the source (nullptr: open, or no input).
    const TBauteilPin* SourceNow() const { return source_; }
    // The source, taken again when the pin links changed.
    const TBauteilPin* Source(const TIOBauteil& component) {
        if (!Current()) [[unlikely]] Take(component);
        return source_;
    }
    // After Source.
    bool Inverted() const { return (taken_ & kInverted) != 0; }
    // GetInputBool(0).
    bool Input0Bool(const TIOBauteil& component) {
        const TBauteilPin* source = Source(component);
        if (source == nullptr) return !Inverted();
        return (source->NetValue() >= TIOBauteil::kPinThreshold) != Inverted();
    }
    // GetInputValue(0).
    long double Input0Value(const TIOBauteil& component) {
        const TBauteilPin* source = Source(component);
        const long double v = source != nullptr ? source->NetValue() : 0.0L;
        return Inverted() ? -v : v;
    }

private:
    // The pin links' count never comes so far: a link with either bit never reads as sourced.
    static constexpr uint64_t kNotSourced = uint64_t{1} << 63;
    static constexpr uint64_t kInverted = uint64_t{1} << 62;

    [[gnu::noinline]] void Take(const TIOBauteil& component) {
        const uint64_t now = TPinLinks::Now();  // first: a change while taking makes it old again
        const TBauteilPin* pin = component.Inputs.empty() ? nullptr : component.Inputs[0].get();
        source_ = pin != nullptr ? static_cast<const TBauteilPin*>(pin->Source) : nullptr;
        const bool inverted = pin != nullptr && pin->Inverted;  // a missing input reads as an open one
        const bool sourced = source_ != nullptr && !inverted && !source_->IsTextPin();
        taken_ = now | (sourced ? 0 : kNotSourced) | (inverted ? kInverted : 0);
    }

    uint64_t taken_ = 0;  // never 0 when taken, so a new input takes first
    const TBauteilPin* source_ = nullptr;
};

// In place of the link's own input (TDisplayLink with OwnInput false).
struct TNoLinkInput {};

// A component's element link for a step that hands its element one value read from input 0.
// Linked compares the element pointer and looks the face and the value up again only when the
// element changed or its attached value was left alone (as TStepLink does). Input 0 is read
// through a TLinkInput, so the step touches neither the pin list nor the pin. TKeep: a few bytes
// of the component's own step state on the same line (the level or value last passed on).
// OwnInput false: the link holds no input; the component keeps its TLinkInput elsewhere (where
// the value's step words leave it no room: in the line of its element pointer, before the link)
// and hands it to the functions that read it.
//
// Layout (two or more cache lines): the first holds what only the look-up and the face's setters
// read (the face, the step value's first words: TStepMark::kColdHead); every step reads from the
// second on: the attached value's owner (the element it is attached to: one comparison with the
// component's element tells that the value is still attached to it), whether it is queued, the
// value, the pin links' count when the input was taken, the input's source and inversion, the kept
// state.
template <class TFace, class V, TStepValue<V>* (TFace::*Which)(), class TKeep = TNoKeep, bool OwnInput = true>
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
    TState State(const TComponent& component) const
        requires OwnInput
    {
        TFP_Element* const element = component.FrontElement;
        if (element != held_.Owner()) [[unlikely]] return kSlow;
        if (element == nullptr) [[unlikely]] return kNoElement;
        if (!input_.Current()) [[unlikely]] return kSlow;
        return kFast;
    }
    // State for a step whose fast way takes input 0 only from a source and not inverted: kFast
    // also means that SourceNow() is not nullptr nor a text pin and Inverted() false. One compare
    // for the pin links, the source and the inversion.
    template <class TComponent>
    TState SourcedState(const TComponent& component) const
        requires OwnInput
    {
        return SourcedState(component, input_);
    }
    // The same with the component's own input (OwnInput false).
    template <class TComponent>
    TState SourcedState(const TComponent& component, const TLinkInput& input) const {
        TFP_Element* const element = component.FrontElement;
        if (element != held_.Owner()) [[unlikely]] return kSlow;
        if (element == nullptr) [[unlikely]] return kNoElement;
        if (!input.Sourced()) [[unlikely]] return kSlow;
        return kFast;
    }
    // In the state kFast: the value, input 0's source (nullptr: open, or no input).
    TStepValue<V>& Held() { return held_; }
    const TBauteilPin* SourceNow() const
        requires OwnInput
    {
        return input_.SourceNow();
    }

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

    // Input 0 (TLinkInput), with the link's own input.
    const TBauteilPin* Source(const TIOBauteil& component)
        requires OwnInput
    {
        return input_.Source(component);
    }
    bool Inverted() const
        requires OwnInput
    {
        return input_.Inverted();
    }
    bool Input0Bool(const TIOBauteil& component)
        requires OwnInput
    {
        return input_.Input0Bool(component);
    }
    long double Input0Value(const TIOBauteil& component)
        requires OwnInput
    {
        return input_.Input0Value(component);
    }

    TKeep& Keep() { return keep_; }
    const TKeep& Keep() const { return keep_; }

private:
    // mode_: one of the modes.
    enum : uint8_t { kNone, kSetters, kAttached, kModes = 3 };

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

    static_assert(alignof(TStepValue<V>) <= 16, "the step value starts kColdHead bytes before a line");

    // The first line.
    TFace* face_ = nullptr;
    std::byte gap_[64 - TStepMark::kColdHead - sizeof(TFace*)];
    // From the second line on.
    TStepValue<V> held_{nullptr, V{}};
    [[no_unique_address]] std::conditional_t<OwnInput, TLinkInput, TNoLinkInput> input_{};
    TFP_Element* element_ = nullptr;  // the element looked up last (the step reads the owner)
    uint8_t mode_ = kNone;
    [[no_unique_address]] TKeep keep_{};
};

}  // namespace nemrix
