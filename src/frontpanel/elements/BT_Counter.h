#pragma once
// The counter component: falling edges on "|UP" and "|DN" count its counter display up and down
// (both in one step cancel out), "/RST" low holds the preset, and output "Z" carries the count in
// every step.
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

    bool LastUp = false;
    bool LastDown = false;
    bool FirstStep = false;
    std::string ShownDigits;

private:
    void PaintSymbol(QPainter* canvas);

    TElementRef<TCounterFace> face_;
    TInputTable<3> inputs_;
    TStepValueRef<TCounterFace, TCounterTrack> count_{&TCounterFace::StepCount};
};

}  // namespace nemrix
