#pragma once
// The dead-zone element: 0 while XL <= X < XH, X - XH above, X - XL below; with XL >= XH always
// X - XL. Written in every step; no state.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBT_Totzone : public TGrundBT {
    NEMRIX_CLASS(TBT_Totzone, TGrundBT)

public:
    static constexpr int kHelpContext = 18429;

    TBT_Totzone();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
