#pragma once
// The pulse generator: a clock on "CLK" whose high and low times (seconds) come from "TH" and
// "TL", in real time from the performance counter. It changes state at most once per step and
// carries the remainder, so the mean period TH + TL holds over time; a negative time counts as 0.
// A step in which no time has passed changes nothing. Every run starts low.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTPulse : public TGrundBT {
    NEMRIX_CLASS(TBTPulse, TGrundBT)

public:
    static constexpr int kHelpContext = 18296;

    TBTPulse();

    double Accumulated = 0.0;  // seconds in the current state
    bool State = false;
    int64_t PreviousCount = 0;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
