#pragma once
// The amplifier: "Out" = In × A + Off with In and Off clamped to ±1e20, A to ±1e12 and the result
// to ±1e20. A value that is not a number passes the clamps unchanged.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTVerstaerker : public TGrundBT {
    NEMRIX_CLASS(TBTVerstaerker, TGrundBT)

public:
    static constexpr int kHelpContext = 18405;
    static constexpr long double kValueLimit = 1e20L;
    static constexpr long double kGainLimit = 1e12L;

    TBTVerstaerker();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
