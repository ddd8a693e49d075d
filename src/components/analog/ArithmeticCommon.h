#pragma once
// The arithmetic components' common base: 2 to 16 inputs "E0".."E15" (the input-count dialog),
// output "A" (0 from the run start), analog values in extended precision, no state, nothing stored
// beyond the base record, and the operator's sign inside the body. A member adds its result,
// tag, help context, type names and sign.
#include "core/model/GrundBT.h"

namespace nemrix {

class TArithmeticCommon : public TGrundBT {
    NEMRIX_CLASS(TArithmeticCommon, TGrundBT)

public:
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;

protected:
    TArithmeticCommon(const char* tag, int helpContext);

    // The output from the input values of this step.
    virtual long double Result() const = 0;
    // The operator's sign drawn in the body.
    virtual const char* Sign() const = 0;
};

}  // namespace nemrix
