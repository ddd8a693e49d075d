#pragma once
// The relay with two outputs: "E" goes to "A1" while "SEL" reads high (an unconnected "SEL" does),
// otherwise to "A0"; the output not selected is driven to 0.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRelais_2 : public TGrundBT {
    NEMRIX_CLASS(TBTRelais_2, TGrundBT)

public:
    static constexpr int kHelpContext = 18422;

    TBTRelais_2();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
