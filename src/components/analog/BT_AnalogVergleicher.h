#pragma once
// The analog comparator: "A>B", "A=B" (exact equality) and "A<B" of the two input values, written
// in every step. The tag is "AVG", "ACP" or "CPA" by the language at creation.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTAnalogVgl : public TGrundBT {
    NEMRIX_CLASS(TBTAnalogVgl, TGrundBT)

public:
    static constexpr int kHelpContext = 18430;

    TBTAnalogVgl();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
