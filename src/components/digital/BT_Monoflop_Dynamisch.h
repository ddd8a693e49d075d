#pragma once
// The monoflop whose pulse duration comes from input "T" (seconds), read in every step and compared
// in whole milliseconds.
#include "components/digital/MonoflopCommon.h"

namespace nemrix {

class TBTMonoFlopDyn : public TMonoflopBT {
    NEMRIX_CLASS(TBTMonoFlopDyn, TMonoflopBT)

public:
    int DurationMs = 0;

    TBTMonoFlopDyn();
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;  // Boolean retrigger
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // Final: one call per step (StepPulse).
    void Calculate() final { StepPulse(*this); }
    void ReadParameters();
    bool Elapsed(int64_t ticks, int64_t frequency) const;
};

// Seconds to whole milliseconds: nearest (halves to even), the value first kept in the Integer
// range; not a number gives 0.
int SecondsToMs(long double seconds);

}  // namespace nemrix
