#pragma once
// The master-slave RS flip-flop: the master takes "1S" and "1R" at the rising edge of "|C1"
// ("1R" wins), the state takes the master at the falling edge; "/S" and "/R" low set and reset at
// once ("/R" wins). Retained between runs (keys "Q" and "Qinternal", default high) and shown at load.
#include "components/digital/ClockEdge.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRSFFF : public TGrundBT {
    NEMRIX_CLASS(TBTRSFFF, TGrundBT)

public:
    static constexpr int kHelpContext = 18310;

    TBTRSFFF();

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
