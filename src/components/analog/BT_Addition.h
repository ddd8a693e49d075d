#pragma once
// The adder: E0 + E1 + ... + En-1.
// 2 to 16 inputs "E0".."E15" (the input-count dialog), output "A"; analog values in extended
// precision; no state, nothing stored beyond the base record.
#include "core/GrundBT.h"

namespace nemrix {

class TBTAdd : public TGrundBT {
    NEMRIX_CLASS(TBTAdd, TGrundBT)

public:
    static constexpr int kHelpContext = 18465;

    TBTAdd();

    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
