/*
 * Defines the adder's direct step and its compact form, both naming the same Sum kind so that the
 * two agree.
 */
#include "components/analog/BT_Addition.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTAdd::TBTAdd() : TArithmeticCommon("ADD", kHelpContext) {}

void TBTAdd::Calculate() { StepOperation<TCompactForm::TKind::Sum>(); }

bool TBTAdd::CompactForm(TCompactForm& form) const {
    return OperationForm(form, TCompactForm::TKind::Sum);
}

std::string TBTAdd::GetTypeName() const { return ByLanguage("Addierer", "Addition", "Addition"); }

}  // namespace nemrix
