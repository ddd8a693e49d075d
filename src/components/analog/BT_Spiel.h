#pragma once
// The backlash (play) element: the output follows input "X" with a lag of HYS/2 in the direction of
// motion and stays while the input reverses within the band of width HYS. Band and output last from
// creation across runs and are retained as "Output", "HLimit" and "LLimit".
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_Spiel : public TGrundBT {
    NEMRIX_CLASS(TBT_Spiel, TGrundBT)

public:
    static constexpr int kHelpContext = 18428;

    TBT_Spiel();

    long double Upper = 0.0L;
    long double Lower = 0.0L;
    long double Output = 0.0L;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
