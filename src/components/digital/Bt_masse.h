#pragma once
// Ground: drives its net to 0.0 V from the run start (summed with the other outputs of a shared
// net); nothing in the steps. Its tag is empty, so no tag and number are drawn.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTMasse : public TGrundBT {
    NEMRIX_CLASS(TBTMasse, TGrundBT)

public:
    TBTMasse();
    void SimStart() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
