#pragma once
// TIOBauteil: a component with input and output pins. Pin layout, caption, type tag and number,
// the run operations every component overrides, and the pin value operations through which a
// component reads its inputs and drives its outputs during a run.
//
// Pin values are volts: high is 5.0, low 0.0; the threshold 2.5 is compared as each operation says.
// The index of a pin value operation counts from 0; an index outside the pin list reads like an
// unconnected input and a write to it is dropped (a damaged file can leave a component with fewer
// pins than its class expects).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Bauteil.h"
#include "core/model/BauteilPin.h"
#include "core/model/SharedHandler.h"
#include "core/model/SharedText.h"

namespace nemrix {

class TFP_Element;
struct TCompactForm;

class TIOBauteil : public TBauteil {
    NEMRIX_CLASS(TIOBauteil, TBauteil)

public:
    using TPinList = TOwnedPins;
    // One word; a board hands the same handler to every component on it.
    using TNotifyEvent = TSharedHandler<TIOBauteil*>;
    // Before and after the pins change, in 32 bits.
    using TPinsChangeHandlers = TSharedHandlerPair<TIOBauteil*>;

    static constexpr std::size_t kElementClassNameLength = 20;  // ShortString[20]
    static constexpr std::size_t kTypeTagLength = 10;           // ShortString[10]
    static constexpr int kMaxStoredPinCount = 1024;             // per side, in stored records
    static constexpr int kMaxPinCount = 32767;                  // per side

    TIOBauteil();
    ~TIOBauteil() override;
    // Sets the default caption (GetTypeName) unless the class set one, and lays out the pins.
    void AfterConstruction() override;

    // The small fields first: with the base's they fill the object's first 40 bytes. Then the
    // pin lists (two words a side): a run reads them on every step, next to the object's start.
    // The texts every component of a class shares (tag, element class, the default caption) and
    // the pin-change handlers every component of a board shares take 32 bits each.
    static constexpr int PinPitch = 20;
    bool Mirrored : 1 = false;  // inputs on the right, outputs on the left
    bool RuntimeAdjustable : 1 = false;

protected:
    // TGrundBT's: the label colour of the pin drawn last, as its place in the drawing kit, and the
    // body colours, as their place in the program's list of colour pairs. Kept here, where they
    // fill the small fields' bytes.
    uint8_t pinLabelColour_ = 0;

public:
    THalfInt HelpContext = 0;

protected:
    uint8_t bodyColours_ = 0;

public:
    int Number = 0;
    // The pin counts asked for (SetInputCount, SetOutputCount): at most kMaxPinCount.
    int16_t InputCount = 0;
    int16_t OutputCount = 0;
    TPinList Inputs;
    TPinList Outputs;
    TFP_Element* FrontElement = nullptr;  // linked front-panel element, not owned
    TCountedText Caption;                 // by default the type name, which the class's components share
    TRect BodyRect;
    TSharedText ElementClassName;  // class of the owned front-panel element; empty without one
    TSharedText TypeTag;           // "AND", "Pin", "MCR"
    TPinsChangeHandlers OnPinsChange;  // SetInputCount and SetOutputCount call them

    // TBauteil overrides.
    void SetSelected(bool value) override;
    bool HitTest(QPoint devicePoint, QPainter* canvas) override;
    void MoveBy(int dx, int dy) override;
    void GetOuterRect(TRect& rect) const override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    std::string GetHintText() override;

    // Virtual operations added here, in slot order.
    virtual void Calculate();
    virtual void SimStart();
    virtual void SetInputCount(int n);
    virtual void SetOutputCount(int n);
    virtual void NameInputPins();
    virtual void NameOutputPins();
    virtual void SimStop();
    virtual void PrepareRun();
    virtual int GetBodyWidth() const;
    virtual void SetNumber(int n);
    virtual std::string GetTypeName() const;  // palette name in the current language
    virtual std::string GetCaption() const;
    virtual void SetCaption(const std::string& text);  // carriage returns become blanks
    virtual void SetFrontElement(TFP_Element* element);
    // A component whose whole step the form says (core/model/CompactForm.h) fills it in and
    // returns true; the run may then step it from its compact data without calling Calculate.
    virtual bool CompactForm(TCompactForm& form) const;
    // The board has read the block the component came in, its element where it has one and the
    // block's wires, and holds them: its pin changes reach the board and move the wires on the
    // pins that remain. A component whose pins follow what its element or its device holds fits
    // them here. Nothing by default.
    virtual void ReadOnBoard();

    void SetMirrored(bool value);
    void LayoutPins();
    // Text written upwards in the middle of the body; colour is $00BBGGRR.
    void DrawBodyText(QPainter* canvas, const std::string& text, uint32_t colour);

    // Type tag followed by the number, e.g. "AND1".
    std::string Label() const { return TypeTag + std::to_string(Number); }

    // Pin levels: high 5.0, low 0.0; inputs compare against the threshold 2.5.
    static constexpr long double kPinHigh = 5.0L;
    static constexpr long double kPinLow = 0.0L;
    static constexpr long double kPinThreshold = 2.5L;

    // Pin value operations. They run on every step of every component, so the common case is
    // written out here; text sources and outputs sharing a net take the out-of-line paths.
    // Inputs: an unconnected input reads 0 (high for the Boolean and digital reads); an input on
    // a text pin's net reads the text as a number; the Boolean read is high from the threshold on
    // (not a number: low); an inverted input reads the opposite level, or -x for a value.
    bool GetInputBool(int i) const { return InputPinBool(InputPin(i)); }
    // GetInputBool for an input pin itself (nullptr reads like an index outside the list), for
    // loops over Inputs.
    static bool InputPinBool(const TBauteilPin* pin) {
        if (pin == nullptr) [[unlikely]] return true;
        const TBauteilPin* source = pin->Source;
        if (source == nullptr) return OpenRead(*pin, true) != pin->Inverted;
        return (source->NetValue() >= kPinThreshold) != pin->Inverted;
    }
    long double GetInputValue(int i) const {
        const TBauteilPin* pin = InputPin(i);
        if (pin == nullptr) [[unlikely]] return 0.0L;
        long double v = 0.0L;
        if (pin->Source != nullptr) [[likely]] {
            v = pin->Source->NetValue();
        } else {
            OpenRead(*pin, false);
        }
        return pin->Inverted ? -v : v;
    }
    int GetInputWord(int i) const;
    // Not inverted: the value itself; inverted: low above the threshold, otherwise high.
    long double GetInputDigital(int i) const {
        const TBauteilPin* pin = InputPin(i);
        if (pin == nullptr) [[unlikely]] return kPinHigh;
        if (pin->Source == nullptr) return OpenRead(*pin, true) != pin->Inverted ? kPinHigh : kPinLow;
        const long double v = pin->Source->NetValue();
        if (!pin->Inverted) return v;
        return v > kPinThreshold ? kPinLow : kPinHigh;
    }
    std::string GetInputText(int i) const;
    // Outputs: an output alone on its net sets its Value; outputs sharing a net (JoinedOutputs)
    // keep their own value in OwnValue and all of them get the net's value: for Boolean writes
    // high when any of them drives above the threshold (wired OR), otherwise the sum.
    void SetOutputBool(int i, bool b) {
        TBauteilPin* pin = OutputPin(i);
        if (pin == nullptr) [[unlikely]] return;
        const bool high = b != pin->Inverted;
        if (!pin->JoinedOutputs.Shared()) [[likely]] {
            // The level copied as 16 bytes: one vector move, where an 80-bit store is slow. A
            // branch, not a select, so that the next reader need not wait for this comparison.
            if (high) {
                std::memcpy(&pin->Value, &kPinHigh, sizeof(long double));
            } else {
                std::memcpy(&pin->Value, &kPinLow, sizeof(long double));
            }
            return;
        }
        WriteJoinedBool(*pin, high ? kPinHigh : kPinLow);
    }
    void SetOutputValue(int i, long double x) {
        TBauteilPin* pin = OutputPin(i);
        if (pin == nullptr) [[unlikely]] return;
        WriteOutputSum(*pin, pin->Inverted ? -x : x);
    }
    // Inverted: 5 and 0 swap, any other value is negated.
    void SetOutputDigital(int i, long double x) {
        TBauteilPin* pin = OutputPin(i);
        if (pin == nullptr) [[unlikely]] return;
        if (pin->Inverted) {
            if (x == kPinHigh) {
                x = kPinLow;
            } else if (x == kPinLow) {
                x = kPinHigh;
            } else {
                x = -x;
            }
        }
        WriteOutputSum(*pin, x);
    }
    void SetOutputText(int i, const std::string& s);

    // The level an open input reads before the step has read it: high (the Boolean and digital
    // reads, which an inverted input then inverts, as it inverts a wire's level); a component
    // that reads an input as a value (0), and reads it only now and then, says so here.
    virtual bool OpenInputReadsHigh(int i) const { return InputPin(i) != nullptr; }
    // An open input read at the level given, before its inversion: kept for the live display
    // (written only on a change).
    static bool OpenRead(const TBauteilPin& pin, bool high) {
        if (pin.OpenReadHigh != high) pin.OpenReadHigh = high;
        return high;
    }

private:
    // The pin at index i, or nullptr outside the list.
    TBauteilPin* InputPin(int i) const { return Inputs.PinAt(static_cast<std::size_t>(i)); }
    TBauteilPin* OutputPin(int i) const { return Outputs.PinAt(static_cast<std::size_t>(i)); }
    static void WriteOutputSum(TBauteilPin& pin, long double v) {
        if (!pin.JoinedOutputs.Shared()) [[likely]] {
            pin.Value = v;
            return;
        }
        WriteJoinedSum(pin, v);
    }
    static void WriteJoinedBool(TBauteilPin& pin, long double d);
    static void WriteJoinedSum(TBauteilPin& pin, long double v);
};

}  // namespace nemrix
