#include "components/analog/BT_Subtraktion.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTSub::TBTSub() : TArithmeticCommon("SUB", kHelpContext) {}

long double TBTSub::Result() const {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) result -= GetInputValue(i);
    return result;
}

std::string TBTSub::GetTypeName() const { return ByLanguage("Subtrahierer", "Subtraction", "Soustraction"); }

}  // namespace nemrix
