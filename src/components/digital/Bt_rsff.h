#pragma once
// The RS flip-flop: "S" high sets, "R" high resets (reset wins when both are high).
// Outputs "/Q" on top and "Q"; the state is retained between runs (key "Q", default low).
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRSFF : public TGrundBT {
    NEMRIX_CLASS(TBTRSFF, TGrundBT)

public:
    static constexpr int kHelpContext = 18300;

    TBTRSFF();

    bool State = false;

    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
