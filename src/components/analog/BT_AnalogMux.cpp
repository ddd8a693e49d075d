/*
 * Passes one of several analog inputs to a single output. The inputs lie in the order enable,
 * selects, data, and the count, the step and the labels all rely on it.
 */
#include "components/analog/BT_AnalogMux.h"

#include <string>

#include "core/text/Translator.h"

namespace nemrix {

TBTAnalogMux::TBTAnalogMux() : TAnalogMuxCommon("AMUX", kHelpContext) { SetKind(kDefaultKind); }

// Kinds 0 to 3 give 4, 7, 12 and 21 inputs, all different, so Kind() can recover the kind.
int TBTAnalogMux::InputCountOf(int kind) const { return 1 + SelectCount(kind) + Channels(kind); }

void TBTAnalogMux::Calculate() {
    const int kind = Kind();
    if (kind < 0 || !GetInputBool(0)) {
        SetOutputValue(0, 0.0L);
        return;
    }
    // For kind 2 and select value 5, input 1 + 3 + 5 = 9 is read.
    SetOutputValue(0, GetInputValue(1 + SelectCount(kind) + SelectValue(1, kind)));
}

void TBTAnalogMux::SimStart() { SetOutputValue(0, 0.0L); }

void TBTAnalogMux::NameInputPins() {
    const int kind = Kind();
    if (kind < 0) return;
    Inputs[0]->PinLabel = "EN";
    NameSelectInputs(1, kind);
    const int first = 1 + SelectCount(kind);
    for (int j = 0; j < Channels(kind); ++j) Inputs[static_cast<std::size_t>(first + j)]->PinLabel = "I" + std::to_string(j);
}

void TBTAnalogMux::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTAnalogMux::GetTypeName() const {
    return ByLanguage("Multiplexer\ranalog", "Analogue\rMultiplexer", "Multipl\xE9xeur\ranalogique");
}

}  // namespace nemrix
