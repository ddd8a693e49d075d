#pragma once
// The transparent D latch: while "C1" is high the state follows "1D". Retained between runs
// (key "Q", default high).
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTDFFZ : public TGrundBT {
    NEMRIX_CLASS(TBTDFFZ, TGrundBT)

public:
    static constexpr int kHelpContext = 18320;

    TBTDFFZ();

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
