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
    // The step of an element that counts through the face's setters.
    [[gnu::noinline]] void CountThroughFace();

    // Writes the count to "Z"; true when the output keeps it until the count changes (an output
    // alone on its net: nothing else writes it).
    [[gnu::noinline]] bool WriteCount(int32_t count);

    // The step state (TDisplayInputs::State): the last levels of "|UP" and "|DN", and whether
    // "Z" holds the count in the bits from kCountShift on (since the pins' links last changed).
    static constexpr uint32_t kLastUp = 1;
    static constexpr uint32_t kLastDown = 2;
    static constexpr uint32_t kOutputKept = 4;
    static constexpr int kCountShift = 3;

    TElementRef<TCounterFace> face_;
    TDisplayInputs<TCounterFace, TCounterTrack, &TCounterFace::StepCount, 3> step_;
};

}  // namespace nemrix
