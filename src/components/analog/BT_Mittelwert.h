#pragma once
// The moving average: samples its input "E" on the 50 ms display tick at a chosen interval
// (0.1 s .. 30 min, a table of 14 rows) and outputs on "A" the mean of the last N samples
// (N = 2..1000), of all samples so far while fewer than N were taken. The sum is formed anew at
// every sample in buffer order. Nothing happens in the board step.
#include <array>
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTMittelwert : public TGrundBT {
    NEMRIX_CLASS(TBTMittelwert, TGrundBT)

public:
    static constexpr int kHelpContext = 18435;
    static constexpr int kIntervals = 14;
    static constexpr int kMinCount = 2;
    static constexpr int kMaxCount = 1000;

    // The interval table: caption and seconds.
    static const char* IntervalCaption(int index);
    static long double IntervalSeconds(int index);

    TBTMittelwert();

    int16_t IntervalIndex = 0;
    long double SampleInterval = 0.1L;  // seconds, stored as a 6-byte real
    uint16_t TicksPerSample = 2;
    uint16_t TickCounter = 1;
    int SampleCount = 2;                // N
    bool Filling = true;
    int WriteIndex = 0;                 // 1-based index of the last written entry
    std::array<long double, kMaxCount + 1> Buffer{};  // entries 1..1000

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // Ticks per sample come from the stored interval (limited to 1..65535), N is limited to
    // 2..1000; the index is kept as read.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void TimerTick() override;
    // OK takes the interval row and N and restarts the averaging; Cancel changes nothing.
    int EditProperties() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    // Sets the interval and the ticks per sample from it, and restarts the tick count.
    void SetInterval(long double seconds);
};

}  // namespace nemrix
