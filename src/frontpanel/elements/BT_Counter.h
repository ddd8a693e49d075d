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
    // that counts through the face's setters.
    [[gnu::noinline]] void StepOther();
    // The step of an element that counts through the face's setters.
    [[gnu::noinline]] void CountThroughFace();
    // The step in any other case than the usual one (see Calculate): the reset, both edges in one
    // step, links changed, an inverted or text input, "Z" not known to hold the count.
    [[gnu::noinline]] void CountAnyWay(TStepValue<TCounterTrack>& count);

    // Writes the count to "Z" and returns the state bits from kOutputKept on that say what "Z"
    // holds now (0: nothing known, it is written again in the next step).
    [[gnu::noinline]] uint32_t WriteCount(int32_t count);

    // The step state (TDisplayInputs::State): the last levels of "|UP" and "|DN"; kOutputKept:
    // "Z" holds the count in the bits from kCountShift on, is alone on its net (nothing else
    // writes it) and the pins' links have not changed since; kOutputInverted: "Z" is inverted.
    // Kept and not inverted, a new count goes straight into the pin.
    static constexpr uint32_t kLastUp = 1;
    static constexpr uint32_t kLastDown = 2;
    static constexpr uint32_t kOutputKept = 4;
    static constexpr uint32_t kOutputInverted = 8;
    static constexpr int kCountShift = 4;
    // The largest count the state holds. A count never leaves 0 … the element's largest
    // (TCounterTrack::SetCount wraps), at most 99,999,999 (eight digits): so a count
    // the state holds as kept always fits, and another count never reads as the one kept.
    static constexpr uint32_t kLargestKept = ~uint32_t{0} >> kCountShift;
    static_assert(kLargestKept >= 99'999'999, "every count of eight digits fits");
    static constexpr uint32_t Plain(int32_t count) {
        return (static_cast<uint32_t>(count) << kCountShift) | kOutputKept;
    }

    TElementRef<TCounterFace> face_;
    TDisplayInputs<TCounterFace, TCounterTrack, &TCounterFace::StepCount, 3> step_;
};

}  // namespace nemrix
