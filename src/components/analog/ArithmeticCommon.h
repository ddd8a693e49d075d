#pragma once
// The arithmetic components' common base: 2 to 16 inputs "E0".."E15" (the input-count dialog),
// output "A" (0 from the run start), analog values in extended precision, no state, nothing stored
// beyond the base record, and the operator's sign inside the body. A member adds its step (one of
// the value operations of CompactForm.h, so that the run may step it from its compact form), tag,
// help context, type names and sign.
#include "core/model/CompactForm.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TArithmeticCommon : public TGrundBT {
    NEMRIX_CLASS(TArithmeticCommon, TGrundBT)

public:
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    // Every input is read as a value: an open one reads 0, also where the step is not compact.
    bool OpenInputReadsHigh(int) const override { return false; }

protected:
    TArithmeticCommon(const char* tag, int helpContext);

    // The step: output "A" := the operation over the input values of this step (GetInputValue,
    // an inverted input negated by NegatedValue).
    template <TCompactForm::TKind K>
    void StepOperation(long double divisionByZero = 0.0L) {
        const auto read = [this](int i) {
            if (static_cast<std::size_t>(i) >= Inputs.size()) [[unlikely]] return 0.0L;
            const TBauteilPin& pin = *Inputs[static_cast<std::size_t>(i)];
            const long double v = pin.Source != nullptr ? pin.Source->NetValue() : 0.0L;
            return pin.Inverted ? NegatedValue(v) : v;
        };
        SetOutputValue(0, SettledValue(ValueOperation<K>(static_cast<int>(Inputs.size()), read, divisionByZero)));
    }
    // The compact form of that step.
    static bool OperationForm(TCompactForm& form, TCompactForm::TKind kind, long double divisionByZero = 0.0L) {
        form.Kind = kind;
        form.DivisionByZero = divisionByZero;
        return true;
    }
    // The operator's sign drawn in the body.
    virtual const char* Sign() const = 0;
};

}  // namespace nemrix
