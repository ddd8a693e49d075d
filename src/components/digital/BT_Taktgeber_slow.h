#pragma once
// The slow clock with a fixed period: it counts 50 ms display ticks and toggles when the count
// reaches the interval (a full period of interval x 100 ms). Its level survives from one run to
// the next; the interval (1..9999) is set in its dialog and stored.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTTaktgeber : public TGrundBT {
    NEMRIX_CLASS(TBTTaktgeber, TGrundBT)

public:
    static constexpr int kHelpContext = 18270;
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 9999;

    TBTTaktgeber();

    bool State = false;
    int Interval = 1;  // full period in units of 100 ms
    int Ticks = 0;

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void TimerTick() override;
    int EditProperties() override;
    std::string GetHintText() override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
