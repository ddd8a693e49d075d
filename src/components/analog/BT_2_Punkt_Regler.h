#pragma once
// The two-point (on/off) controller with a hysteresis band: off, it switches on when X- falls
// below X+ - HYS/2; on, it switches off when X- rises above X+ + HYS/2. The output "ON" is written
// only when the state changes and by the retained state ("Status"); the state lasts from creation
// across runs.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_2_Punkt_Regler : public TGrundBT {
    NEMRIX_CLASS(TBT_2_Punkt_Regler, TGrundBT)

public:
    static constexpr int kHelpContext = 18856;

    TBT_2_Punkt_Regler();

    bool On = false;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
