#pragma once
// The integrator: integrates input "E" over real time. Continuous ("Max"): in every step with the
// time that elapsed. Sampled: when a period has passed since the stamp it adds T x E and moves the
// stamp on by exactly one period, at most once per step, so a slow board makes up lost samples one
// per step. "/RST" low holds the integral at 0 and restarts the time base. The integral is retained
// as "Value".
#include "components/analog/SampledCommon.h"

namespace nemrix {

class TBTIntegrierer : public TSampledBT {
    NEMRIX_CLASS(TBTIntegrierer, TSampledBT)

public:
    static constexpr int kHelpContext = 18485;

    TBTIntegrierer();

    long double Integral = 0.0L;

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
