#pragma once
// The fast clock with a fixed frequency (1..1000 Hz, set in its dialog and stored): it toggles on
// a grid of half periods after the run start, read from the performance counter, at most once
// per step, so a board that steps too slowly makes it lag instead of skipping half periods. Every
// run starts low.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTHiTakt : public TGrundBT {
    NEMRIX_CLASS(TBTHiTakt, TGrundBT)

public:
    static constexpr int kHelpContext = 18275;
    static constexpr int kMinFrequency = 1;
    static constexpr int kMaxFrequency = 1000;
    // Half periods after which the reference time moves forward (keeps the count small).
    static constexpr int kRebaseCount = 1000;

    TBTHiTakt();

    bool State = false;
    int Frequency = 1000;  // Hz
    int HalfPeriods = 1;   // number of the next boundary on the grid
    int64_t Reference = 0; // counter reading the grid starts from

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // A stored frequency of 0 or below becomes the dialog minimum: a half period must be finite.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    std::string GetHintText() override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
