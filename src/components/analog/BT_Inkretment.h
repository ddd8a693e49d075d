#pragma once
// The increment component: an analog accumulator Z stepped by INC up or down ("U/D" high: up) on
// every falling edge of "|CLK"; "/RST" low loads RES instead. Z starts each run at 0 (retained as
// "Z"); the previous clock level carries over from one run to the next.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_Inkretment : public TGrundBT {
    NEMRIX_CLASS(TBT_Inkretment, TGrundBT)

public:
    static constexpr int kHelpContext = 18426;

    TBT_Inkretment();

    bool PreviousClock = false;
    long double Z = 0.0L;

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
