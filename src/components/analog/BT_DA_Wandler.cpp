/*
 * Builds a binary code from the logic inputs, input 0 being the lowest bit, and scales it with
 * Step and Minimum.
 */
#include "components/analog/BT_DA_Wandler.h"

#include <cstdint>

#include "core/text/Translator.h"

namespace nemrix {

TBTDAC::TBTDAC() : TConverterBT("DAC", kHelpContext, true, "D/A", "N/A") {}

void TBTDAC::Calculate() {
    uint16_t code = 0;
    const int n = static_cast<int>(Inputs.size());
    // The limit of 16 matches the width of code.
    for (int i = 0; i < n && i < 16; ++i) {
        if (GetInputBool(i)) code = static_cast<uint16_t>(code | (1u << i));
    }
    // With Step 0.5, Minimum -10 and D1 and D3 high, the code is 10 and the output -5.
    SetOutputValue(0, static_cast<long double>(code) * Step + Minimum);
}

void TBTDAC::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "D" + std::to_string(i);
}

void TBTDAC::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTDAC::GetTypeName() const { return ByLanguage("D/A-Wandler", "DAC", "Convertisseur\rN/A"); }

}  // namespace nemrix
