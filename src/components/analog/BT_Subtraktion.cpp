/*
 * Binds the shared arithmetic base to the difference operation, naming the same kind in the step
 * and in the compact form so both agree.
 */
#include "components/analog/BT_Subtraktion.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTSub::TBTSub() : TArithmeticCommon("SUB", kHelpContext) {}

void TBTSub::Calculate() { StepOperation<TCompactForm::TKind::Difference>(); }

bool TBTSub::CompactForm(TCompactForm& form) const {
    return OperationForm(form, TCompactForm::TKind::Difference);
}

std::string TBTSub::GetTypeName() const { return ByLanguage("Subtrahierer", "Subtraction", "Soustraction"); }

}  // namespace nemrix
