#pragma once
// The second-order lag PT2: v' = 1/T x ((P x X - y) - 2 D v), y' = 1/T x v, explicit Euler steps
// with y taken from the new v. Continuous ("Max"): with the elapsed time, no limits. Sampled: one
// step of T when a period has passed, the stamp moving on by exactly one period, v and y each held
// within +-1e20. "/RST" low holds both at 0 and restarts the time base. v and y are retained as
// "Value1" and "Value2".
#include "components/analog/SampledCommon.h"

namespace nemrix {

class TBTPT2 : public TSampledBT {
    NEMRIX_CLASS(TBTPT2, TSampledBT)

public:
    static constexpr int kHelpContext = 18841;
    static constexpr long double kSampledLimit = 1e20L;

    TBTPT2();

    long double V = 0.0L;
    long double Y = 0.0L;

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
