#pragma once
// The proportional controller: Y = KP x (X+ - X-) in every step. No state, no dialog, nothing stored
// beyond the base record.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_P_Regler : public TGrundBT {
    NEMRIX_CLASS(TBT_P_Regler, TGrundBT)

public:
    static constexpr int kHelpContext = 18844;

    TBT_P_Regler();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
