#pragma once
// The lagged differentiator DT1: T1 y' + y = KD x', one backward-Euler step
// y := (y T1 + (xf - previous xf) KD) / (T1 + elapsed) with the real elapsed time, xf the input
// after the filter, which runs in every step. Continuous ("Max"): in every step; sampled: at most
// once per period, the stamp moving to now. When T1 + elapsed is 0 the output, the previous input
// and the stamp stay. The previous filtered input is kept from one run to the next; y is retained
// as "Value".
#include "components/analog/SampledCommon.h"

namespace nemrix {

class TBTDT1 : public TSampledBT {
    NEMRIX_CLASS(TBTDT1, TSampledBT)

public:
    static constexpr int kHelpContext = 18842;
    static constexpr int kFilterFileVersion = 45;

    TBTDT1();

    long double Y = 0.0L;
    long double PreviousInput = 0.0L;  // filtered input of the previous computation
    TFilter InputFilter;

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
