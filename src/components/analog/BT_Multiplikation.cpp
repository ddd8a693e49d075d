/*
 * Binds the shared arithmetic base to multiplication; Calculate and CompactForm must name the same
 * operation kind, or the two would stand for different results.
 */
#include "components/analog/BT_Multiplikation.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTMul::TBTMul() : TArithmeticCommon("MUL", kHelpContext) {}

void TBTMul::Calculate() { StepOperation<TCompactForm::TKind::Product>(); }

bool TBTMul::CompactForm(TCompactForm& form) const {
    return OperationForm(form, TCompactForm::TKind::Product);
}

std::string TBTMul::GetTypeName() const { return ByLanguage("Multiplizierer", "Multiplication", "Multiplication"); }

}  // namespace nemrix
