#include "components/analog/BT_Division.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTDiv::TBTDiv() : TArithmeticCommon("DIV", kHelpContext) {}

long double TBTDiv::Result() const {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) {
        const long double divisor = GetInputValue(i);
        if (divisor == 0.0L) return kDivisionByZeroValue;
        result /= divisor;
    }
    return result;
}

std::string TBTDiv::GetTypeName() const { return ByLanguage("Dividierer", "Division", "Division"); }

}  // namespace nemrix
