#pragma once
// The master-slave JK flip-flop: "1J" and "1K" are taken at the rising edge of "|C1" and act at
// the falling edge (set, reset, toggle when both are high); "/R" low resets and "/S" low sets at once
// ("/R" wins). Retained between runs (keys "Q", "J1internal", "K1internal") and shown at load.
#include "components/digital/ClockEdge.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTJKFF : public TGrundBT {
    NEMRIX_CLASS(TBTJKFF, TGrundBT)

public:
    static constexpr int kHelpContext = 18315;

    TBTJKFF();

    bool State = false;
    bool StoredJ = false;
    bool StoredK = false;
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
