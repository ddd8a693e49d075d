#pragma once
// The supply: a constant logic high (5.0) from the run start on, whether anything reads it or not.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTVcc : public TGrundBT {
    NEMRIX_CLASS(TBTVcc, TGrundBT)

public:
    static constexpr int kHelpContext = 18530;

    TBTVcc();

    void Paint(QPainter* canvas) override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
