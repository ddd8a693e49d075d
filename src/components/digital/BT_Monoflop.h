#pragma once
// The monoflop whose pulse duration (seconds) is a property.
#include "components/digital/MonoflopCommon.h"

namespace nemrix {

class TBTMonoFlop : public TMonoflopBT {
    NEMRIX_CLASS(TBTMonoFlop, TMonoflopBT)

public:
    long double Duration = 1.0L;  // seconds

    TBTMonoFlop();
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    int EditProperties() override;
    // Integer 0 (once the duration in 50-ms units), Boolean retrigger, Float duration.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // Final: one call per step (StepPulse).
    void Calculate() final { StepPulse(*this); }
    bool Elapsed(int64_t ticks, int64_t frequency) const;
};

}  // namespace nemrix
