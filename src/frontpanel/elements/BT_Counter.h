#pragma once
// The counter component: falling edges on "|UP" and "|DN" count its counter display up and down
// (both in one step cancel out), "/RST" low holds the preset, and output "Z" carries the count in
// every step.
#include <cstdint>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/CounterFace.h"
#include "frontpanel/elements/InputBits.h"

namespace nemrix {

class TBTCounter : public TBTFront {
    NEMRIX_CLASS(TBTCounter, TBTFront)

public:
    TBTCounter();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void SetOutputCount(int n) override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    std::string ShownDigits;

private:
    void PaintSymbol(QPainter* canvas);
    // The step when the element is not the one whose value is attached: none, another, or one
    // that counts through the face's setters. A value attached anew writes "Z" (the element takes
    // its value back whenever the count is set on it, see TCounter).
    [[gnu::noinline]] void StepOther();
    // The step of an element that counts through the face's setters.
    [[gnu::noinline]] void CountThroughFace();
    // The step in any other case than the usual one (see Calculate): the reset, both edges in one
    // step, links changed, an inverted or text input, "Z" not known to hold the count (rewrite:
    // it may hold another).
    [[gnu::noinline]] void CountAnyWay(TStepValue<TCounterTrack>& count, bool rewrite = false);

    // Writes the count to "Z" and returns the state bits that say what "Z" holds now (0: nothing
    // known, it is written again in the next step).
    [[gnu::noinline]] uint32_t WriteCount(int32_t count);

    // The step state (TDisplayInputs::State): the last levels of "|UP" and "|DN"; kOutputKept:
    // "Z" holds the count, is a plain output alone on its net (nothing else writes it) and the
    // pins' links have not changed since; kOutputInverted: the same of an inverted "Z". The
    // count the element holds changes only in the step while the step's value is attached to it:
    // kept, a new count goes straight into the pin, and a step without one writes nothing.
    static constexpr uint32_t kLastUp = 1;
    static constexpr uint32_t kLastDown = 2;
    static constexpr uint32_t kOutputKept = 4;
    static constexpr uint32_t kOutputInverted = 8;

    TElementRef<TCounterFace> face_;
    TDisplayInputs<TCounterFace, TCounterTrack, &TCounterFace::StepCount, 3> step_;
};

}  // namespace nemrix
