#pragma once
// The slow clock whose period comes from its input "f" (in seconds, 0.1 s per interval unit,
// 1..10000 units): it counts 50 ms display ticks and toggles when the count exceeds the interval,
// so every interval + 1 ticks. Its level survives from one run to the next; nothing is stored.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTTaktgeber_ES : public TGrundBT {
    NEMRIX_CLASS(TBTTaktgeber_ES, TGrundBT)

public:
    static constexpr int kHelpContext = 18285;
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 10000;

    TBTTaktgeber_ES();

    bool State = false;
    int Interval = 1;  // taken from the input in every step
    int Ticks = 0;

    void Paint(QPainter* canvas) override;
    void TimerTick() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
