#pragma once
// The ramp generator: idle, it drives the rest value "Y0"; a falling edge of "|RUN" latches the
// start value "Y1", the end value "Y2" and the ramp time "T" (seconds) and runs one linear ramp
// in real time from the performance counter, showing the elapsed time on "T" and a high "RUN". A
// rising edge aborts the ramp. The step in which the ramp ends keeps the last ramp value; the
// next one returns to "Y0".
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRampenGenerator : public TGrundBT {
    NEMRIX_CLASS(TBTRampenGenerator, TGrundBT)

public:
    static constexpr int kHelpContext = 18446;

    TBTRampenGenerator();

    double RampTime = 0.0;  // seconds since the ramp started
    int64_t StartCount = 0;
    bool Running = false;
    bool PreviousRun = false;  // previous level of "|RUN"
    long double StartValue = 0.0L;
    long double EndValue = 0.0L;
    long double Duration = 0.0L;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
