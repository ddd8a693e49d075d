#pragma once
// The level-clocked RS flip-flop: while "C1" is high, "1S" alone sets and "1R" alone resets;
// both or neither leave the state. Retained between runs (key "Q", default high).
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRSFFZ : public TGrundBT {
    NEMRIX_CLASS(TBTRSFFZ, TGrundBT)

public:
    static constexpr int kHelpContext = 18305;

    TBTRSFFZ();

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
