#pragma once
// The master-slave D flip-flop: the master takes "1D" at the rising edge of "|C1", the state
// takes the master at the falling edge; "/R" low resets and "/S" low sets at once ("/R" wins).
// Retained between runs (keys "Q" and "Qinternal", default low) and shown at load.
#include "components/digital/ClockEdge.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTDFFF : public TGrundBT {
    NEMRIX_CLASS(TBTDFFF, TGrundBT)

public:
    static constexpr int kHelpContext = 18325;

    TBTDFFF();

    bool State = false;
    bool Master = false;
    TClockEdge Clock;

    void Paint(QPainter* canvas) override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
