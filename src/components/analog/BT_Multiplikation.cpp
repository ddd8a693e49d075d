#include "components/analog/BT_Multiplikation.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTMul::TBTMul() : TArithmeticCommon("MUL", kHelpContext) {}

long double TBTMul::Result() const {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) result *= GetInputValue(i);
    return result;
}

std::string TBTMul::GetTypeName() const { return ByLanguage("Multiplizierer", "Multiplication", "Multiplication"); }

}  // namespace nemrix
