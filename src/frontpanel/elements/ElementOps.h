#pragma once
// What a circuit component calls on its front-panel element. Elements are widgets, so the engine
// sees them only through interfaces of this kind: each element class implements the one of its
// kind, and its component reaches it through its FrontElement.
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "frontpanel/StepValue.h"

namespace nemrix {

class TFP_Element;

// x rounded to the nearest whole number, halves to even, as std::nearbyint rounds, for
// 0 <= x < 2^31, without nearbyint's cost in every step (nor a switch of the FPU's rounding for a
// cast): added to 2^63, where the unit in the last place of the 64-bit significand is 1, x is
// rounded by the addition itself (to nearest, halves to even), and the whole number stands in
// the significand's low bits.
inline int RoundSmallToEven(long double x) {
    static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended format");
    const long double shifted = x + 0x1p63L;
    uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    return static_cast<int>(significand - (uint64_t{1} << 63));
}

class TElementOps {
public:
    virtual ~TElementOps() = default;
};

// How the widget side finds an element's operations (it alone knows what an element is). Set
// when the element classes are registered; unset, components reach no element.
using TElementOpsResolver = TElementOps* (*)(TFP_Element* element);
void SetElementOpsResolver(TElementOpsResolver resolver);
TElementOps* ResolveElementOps(TFP_Element* element);

// The element's operations of kind T, or nullptr (no element, or one of another kind).
template <class T>
T* ElementOps(TFP_Element* element) {
    return element != nullptr ? dynamic_cast<T*>(ResolveElementOps(element)) : nullptr;
}

// The operations of kind T of a component's element, looked up again only when the element changed
// (an element's destructor clears its component's link without telling the component). For
// components that ask in every step.
template <class T>
class TElementRef {
public:
    template <class TComponent>
    T* Get(const TComponent& component) {
        if (component.FrontElement != element_) {
            element_ = component.FrontElement;
            ops_ = ElementOps<T>(element_);
        }
        return ops_;
    }

private:
    TFP_Element* element_ = nullptr;
    T* ops_ = nullptr;
};

// ---- values the step hands its element without a call (frontpanel/StepValue.h)

// The step value of a component's element, looked up again only when the element changed (as
// TElementRef does): `which` names the face's function that hands it out (nullptr: the element
// takes its values through the face's setters). The reference attaches a value of its own to the
// element's, inside the component, so that the step stores next to what it reads anyway instead
// of in the element's widget; when another component's value already holds the element's value,
// Get gives nullptr (that component takes the face's setters, which store where the value is held).
template <class TFace, class V>
class TStepValueRef {
public:
    using TWhich = TStepValue<V>* (TFace::*)();
    explicit TStepValueRef(TWhich which) : which_(which) {}
    TStepValueRef(const TStepValueRef&) = delete;
    TStepValueRef& operator=(const TStepValueRef&) = delete;

    template <class TComponent>
    TStepValue<V>* Get(const TComponent& component) {
        // An attached value left alone: its element went away (another may stand at its address).
        if (component.FrontElement != element_ || (value_ == &held_ && !held_.Attached())) [[unlikely]] {
            Resolve(component.FrontElement);
        }
        return value_;
    }

private:
    void Resolve(TFP_Element* element) {
        held_.Detach();
        element_ = element;
        TFace* face = ElementOps<TFace>(element_);
        TStepValue<V>* home = face != nullptr ? (face->*which_)() : nullptr;
        value_ = home != nullptr && held_.AttachTo(*home) ? &held_ : nullptr;
    }

    // What the step reads first, the face's function last.
    TFP_Element* element_ = nullptr;
    TStepValue<V>* value_ = nullptr;
    TStepValue<V> held_{nullptr, V{}};
    TWhich which_;
};

// A component's face of its element and the step value the face hands out (`Which`), looked up
// again only when the element changed: TElementRef and TStepValueRef in one place of the
// component, for a display component whose step only hands its element a value. The step
// compares one element pointer and then stores next to it, in the value attached as
// TStepValueRef's is; that value holds its own, so the step uses its SetOwn, PutOwn, EditOwn.
// Aligned to a cache line: the pointer, the face and a small value lie in one.
template <class TFace, class V, TStepValue<V>* (TFace::*Which)()>
class alignas(64) TStepLink {
public:
    TStepLink() = default;
    TStepLink(const TStepLink&) = delete;
    TStepLink& operator=(const TStepLink&) = delete;

    // The element's face, or nullptr (no element, or one of another kind).
    template <class TComponent>
    TFace* Get(const TComponent& component) {
        // An attached value left alone: its element went away (another may stand at its address).
        if (component.FrontElement != element_ || (attached_ && !held_.Attached())) [[unlikely]] {
            Resolve(component.FrontElement);
        }
        return face_;
    }
    // The step value as the last Get found it, or nullptr: the element takes its values through
    // the face's setters (the face hands out none, or another component's value holds the
    // element's).
    TStepValue<V>* Value() { return attached_ ? &held_ : nullptr; }

private:
    void Resolve(TFP_Element* element) {
        held_.Detach();
        element_ = element;
        face_ = ElementOps<TFace>(element_);
        TStepValue<V>* home = face_ != nullptr ? (face_->*Which)() : nullptr;
        attached_ = home != nullptr && held_.AttachTo(*home);
    }

    TFP_Element* element_ = nullptr;
    TFace* face_ = nullptr;
    bool attached_ = false;
    TStepValue<V> held_{nullptr, V{}};
};

// ---- the display elements' operations

// The pointer instrument.
class TMeterOps : public virtual TElementOps {
public:
    virtual void SetMWert(double value) = 0;
    // The value as the step sets it without a call (nullptr: through SetMWert).
    virtual TStepValue<double>* StepWert() { return nullptr; }
};

// The numeric, LED and text displays.
class TNumDisplayOps : public virtual TElementOps {
public:
    virtual bool FormatUnformatted() const = 0;
    virtual const std::string& NDUserText() const = 0;
    virtual void SetNDUserText(const std::string& text) = 0;
    virtual double NDValue() const = 0;
    virtual void SetNDValue(double value) = 0;
    // The step's value: taken unless it equals the value shown (a NaN is never taken). One call
    // for what the step would otherwise ask and set in two.
    virtual void ShowStepValue(double value) {
        const double shown = NDValue();
        if (value < shown || value > shown) SetNDValue(value);
    }
    // The value as the step sets it without a call (nullptr: through ShowStepValue; always so
    // while FormatUnformatted).
    virtual TStepValue<double>* StepNumber() { return nullptr; }
    // The text as the step sets it without a call (nullptr: through SetNDUserText).
    virtual TStepValue<std::string>* StepUserText() { return nullptr; }
    // The formatted value last produced (Windows-1252).
    virtual const std::string& NumberText() const = 0;
};

// The LED display's lit-segment colour ($00BBGGRR) and lit state as the step sets them.
struct TLedDisplayInputs {
    int32_t Colour = 0;
    bool On = true;
    bool operator==(const TLedDisplayInputs& other) const { return Colour == other.Colour && On == other.On; }
};

class TLEDDisplayOps : public virtual TElementOps {
public:
    virtual void SetNDEingeschaltet(bool on) = 0;
    // The lit-segment colour of the LED label ($00BBGGRR).
    virtual int32_t ActiveColor() const = 0;
    virtual void SetActiveColor(int32_t colour) = 0;
    // The step's colour and lit state in one call (each marks only when it changed).
    virtual void ShowStepInputs(int32_t colour, bool on) {
        SetActiveColor(colour);
        SetNDEingeschaltet(on);
    }
    // Both as the step sets them without a call (nullptr: through ShowStepInputs).
    virtual TStepValue<TLedDisplayInputs>* StepInputs() { return nullptr; }
};

// ---- the text input's operations

class TStrEditOps : public virtual TElementOps {
public:
    // The handler the element calls when it takes a new text (its OnSetWert event); replaces any
    // earlier one.
    virtual void SetOnSetWert(std::function<void()> handler) = 0;
    // Takes the edit text as the element's value and fires OnSetWert.
    virtual void ApplyText() = 0;
    // The element's current text value (Windows-1252).
    virtual const std::string& TextValue() const = 0;
};

// ---- the numeric input's operations

class TNumInputOps : public virtual TElementOps {
public:
    // The handler the element calls at every take-over (its OnSetWert event).
    virtual void SetOnSetWert(std::function<void()> handler) = 0;
    // Takes the edit text over as the value and fires OnSetWert.
    virtual void ApplyValue() = 0;
    // The value last taken over.
    virtual double Value() const = 0;
    // The text in the field now (Windows-1252).
    virtual std::string EditText() const = 0;
};

}  // namespace nemrix
