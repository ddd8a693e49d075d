#pragma once
// TBTFreqCount: the frequency of the logic signal on "CLK", from the performance counter. Every
// rising edge measures the period since the one before and smooths its reciprocal (weight 0.9999
// for the new value); once a second (a gate of one second or slightly more) "f" shows that
// smoothed frequency, or, above 100 Hz, the number of rising edges seen during the gate. Edges are
// seen once per step, so the highest countable frequency is half the step rate.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTFreqCount : public TGrundBT {
    NEMRIX_CLASS(TBTFreqCount, TGrundBT)

public:
    static constexpr int kHelpContext = 18510;

    TBTFreqCount();

    int32_t EdgeCount = 0;
    bool PrevLevel = false;
    int64_t LastEdge = 0;   // counter reading of the last rising edge; kept from run to run
    int64_t GateStart = 0;  // counter reading at the start of the gate
    long double Smoothed = 0.0L;

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    void Paint(QPainter* canvas) override;
};

}  // namespace nemrix
