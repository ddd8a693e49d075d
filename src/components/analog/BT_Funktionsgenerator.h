#pragma once
// The signal generator: sine, square, triangle and two sawtooth waves of the frequency "f" (Hz, at
// least 1 mHz) and amplitude "A", in real time from the performance counter. The phase runs free
// from 0 at each run start and drops by at most one period per step, so a long step leaves it
// beyond the period for that step and the following steps catch up. The tag is "SG" in German
// and English, "GS" in French, chosen at creation.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTFktGenerator : public TGrundBT {
    NEMRIX_CLASS(TBTFktGenerator, TGrundBT)

public:
    static constexpr int kHelpContext = 18445;
    static constexpr double kMinFrequency = 0.001;

    TBTFktGenerator();

    double PhaseTime = 0.0;     // seconds into the current period
    int64_t PreviousCount = 0;  // counter reading of the previous step

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
