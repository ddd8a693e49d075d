#pragma once
// The sample-and-hold: "A" follows "E" while "/Hld" reads high (an unconnected "/Hld" does) and
// keeps the last value while it is low. The held value is a retained state ("Hold"), so a run
// begins with the value held at the end of the previous one.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTSample : public TGrundBT {
    NEMRIX_CLASS(TBTSample, TGrundBT)

public:
    static constexpr int kHelpContext = 18425;

    TBTSample();

    long double Held = 0.0L;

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
