#pragma once
// The fast clock whose frequency comes from its input "f" (0.001..1000 Hz): it toggles one half
// period after the last boundary, read from the performance counter, at most once per step. A
// change of the frequency re-anchors the grid so that the phase goes on; an input below 0.001 Hz
// (or not a number) holds the output. Every run starts low; the frequency is kept between runs.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTVCO : public TGrundBT {
    NEMRIX_CLASS(TBTVCO, TGrundBT)

public:
    static constexpr int kHelpContext = 18290;
    static constexpr long double kMinFrequency = 0.001L;
    static constexpr long double kMaxFrequency = 1000.0L;

    TBTVCO();

    bool State = false;
    long double CurrentFrequency = 1000.0L;
    int64_t LastBoundary = 0;  // counter reading

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

private:
    // One half period of the frequency in counter ticks (nearest integer).
    static int64_t HalfPeriodTicks(long double frequency, int64_t counterFrequency);
};

}  // namespace nemrix
