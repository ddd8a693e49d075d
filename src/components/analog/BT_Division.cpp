/*
 * Divides the inputs in sequence; the direct step and the compact form pass the same kind and
 * zero-divisor value, so that the two agree.
 */
#include "components/analog/BT_Division.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTDiv::TBTDiv() : TArithmeticCommon("DIV", kHelpContext) {}

void TBTDiv::Calculate() { StepOperation<TCompactForm::TKind::Quotient>(kDivisionByZeroValue); }

bool TBTDiv::CompactForm(TCompactForm& form) const {
    return OperationForm(form, TCompactForm::TKind::Quotient, kDivisionByZeroValue);
}

std::string TBTDiv::GetTypeName() const { return ByLanguage("Dividierer", "Division", "Division"); }

}  // namespace nemrix
