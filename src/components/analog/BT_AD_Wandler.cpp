/*
 * Turns one analog value into a binary code and spreads its bits over the logic outputs, after
 * clamping the value between Minimum and Maximum.
 */
#include "components/analog/BT_AD_Wandler.h"

#include <cmath>
#include <cstdint>

#include "core/text/Translator.h"

namespace nemrix {

TBTADC::TBTADC() : TConverterBT("ADC", kHelpContext, false, "A/D", "A/N") {}

void TBTADC::Calculate() {
    long double x = GetInputValue(0);
    if (x < Minimum) x = Minimum;
    if (x > Maximum) x = Maximum;
    const uint16_t code = CodeOf(x);
    const int n = static_cast<int>(Outputs.size());
    // With 8 outputs, bit 0 goes to output 7 and bit 7 to output 0, matching the labels D0 and D7.
    for (int k = 0; k < n; ++k) SetOutputBool(n - 1 - k, ((code >> k) & 1u) != 0);
}

void TBTADC::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "E";
}

void TBTADC::NameOutputPins() {
    const std::size_t n = Outputs.size();
    for (std::size_t i = 0; i < n; ++i) Outputs[i]->PinLabel = "D" + std::to_string(n - 1 - i);
}

std::string TBTADC::GetTypeName() const { return ByLanguage("A/D-Wandler", "ADC", "Convertisseur\rA/N"); }

}  // namespace nemrix
