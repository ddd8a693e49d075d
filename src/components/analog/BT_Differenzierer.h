#pragma once
// The differentiator: the rate of change per second of input "X" after the input filter, which
// runs in every step. Continuous ("Max"): the slope since the previous step; when no time has
// passed the output, the previous input and the stamp stay, so the next step takes the slope over
// the whole interval. Sampled: sample k is due k periods after the stamp and takes the slope over
// one period; at sample 1000 the stamp moves on by 999 periods. "/RST" low repeats the start.
#include "components/analog/SampledCommon.h"

namespace nemrix {

class TBTDifferenzierer : public TSampledBT {
    NEMRIX_CLASS(TBTDifferenzierer, TSampledBT)

public:
    static constexpr int kHelpContext = 18490;
    static constexpr int kFilterFileVersion = 40;
    static constexpr int kRebaseSample = 1000;

    TBTDifferenzierer();

    long double LastInput = 0.0L;  // filtered input of the previous sample
    int SampleNumber = 1;
    TFilter InputFilter;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // The start state: a new time base, output 0, the filter emptied (also while "/RST" is low).
    void Reset();
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
