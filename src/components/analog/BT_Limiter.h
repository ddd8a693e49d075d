#pragma once
// The limiter: while "EN" reads high (an unconnected "EN" does), "A" is "IN" clipped into "LiL" ..
// "LiH" with the flags "ClpH" and "ClpL" telling which limit holds; when both do (LiL > LiH), "LiL"
// wins and both flags are high. With "EN" low the input passes and both flags are low.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTLimiter : public TGrundBT {
    NEMRIX_CLASS(TBTLimiter, TGrundBT)

public:
    static constexpr int kHelpContext = 18450;

    TBTLimiter();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
