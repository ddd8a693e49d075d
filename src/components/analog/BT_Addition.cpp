#include "components/analog/BT_Addition.h"

#include "core/text/Translator.h"

namespace nemrix {

TBTAdd::TBTAdd() : TArithmeticCommon("ADD", kHelpContext) {}

long double TBTAdd::Result() const {
    long double sum = 0.0L;
    const int n = static_cast<int>(Inputs.size());
    for (int i = 0; i < n; ++i) sum += GetInputValue(i);
    return sum;
}

std::string TBTAdd::GetTypeName() const { return ByLanguage("Addierer", "Addition", "Addition"); }

}  // namespace nemrix
