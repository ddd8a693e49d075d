#pragma once
// The switch delay: a rising edge of "In" switches "Out" high after the switch-on delay, a falling
// edge low after the switch-off delay, both counted in 50-ms display ticks (0: at once, in the edge
// step). An opposite edge cancels a pending switch; while the direction stays, the output is driven
// again every D ticks. No delay at the run start.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTOnOffDelay : public TGrundBT {
    NEMRIX_CLASS(TBTOnOffDelay, TGrundBT)

public:
    static constexpr int kMaxDelay = 9999;

    int OnDelay = 0;   // display ticks
    int OffDelay = 0;
    bool PendingOn = false;
    int Ticks = 0;
    bool Previous = false;  // "In" in the previous step

    TBTOnOffDelay();
    void Calculate() override;
    void SimStart() override;
    void TimerTick() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;  // Integer on, Integer off
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
