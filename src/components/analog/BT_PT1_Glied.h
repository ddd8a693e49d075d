#pragma once
// The first-order lag PT1: s' = (X - s) x 1/T1, Y = P x s. Continuous ("Max"): one Euler step with
// the elapsed time in every step, s held within +-1e12. Sampled: one step of T when a period has
// passed, the stamp moving on by exactly one period, no limit. "/RST" low holds s at 0 and restarts
// the time base. s is retained as "Value".
#include "components/analog/SampledCommon.h"

namespace nemrix {

class TBTPT1 : public TSampledBT {
    NEMRIX_CLASS(TBTPT1, TSampledBT)

public:
    static constexpr int kHelpContext = 18838;
    static constexpr long double kContinuousLimit = 1e12L;

    TBTPT1();

    long double S = 0.0L;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
