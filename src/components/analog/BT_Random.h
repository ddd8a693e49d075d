#pragma once
// The random value: every 5th step a new uniformly distributed value, analog on "A" in
// [minimum, minimum + |maximum − minimum|), or digital as the bits "B0".. of a whole number in
// minimum .. minimum + |maximum − minimum + 1| − 1 (two's complement for negative numbers). The
// generator is seeded from the clock at each run start; the outputs hold their value in between.
#include <cstdint>

#include "core/model/GrundBT.h"
#include "platform/RandomSource.h"

namespace nemrix {

class TBTRandom : public TGrundBT {
    NEMRIX_CLASS(TBTRandom, TGrundBT)

public:
    static constexpr int kHelpContext = 18545;
    static constexpr int kSpinLimit = 99999;

    TBTRandom();

    bool Digital = false;
    int32_t Minimum = 0;
    int32_t Maximum = 1;
    int StepCounter = 0;

    // The output count of the mode: digital 1 + ⌊log2 maximum⌋ for a maximum of 2 or more, else 1;
    // analog 1.
    int OutputCountOfMode() const;
    // Output count and labels of the mode.
    void ApplyMode();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // Caption the type name; the rows "Ausgang" (analog, digital), "Bereich [min]" and
    // "Bereich [max]" (−99999..99999). OK applies them; Cancel changes nothing.
    int EditProperties() override;
    std::string GetHintText() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    platform::RandomSource random_;
};

}  // namespace nemrix
