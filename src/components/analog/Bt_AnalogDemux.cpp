#include "components/analog/Bt_AnalogDemux.h"

#include <string>

#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Output pins are laid out with the last one at the top: channel j's output "A<j>" is the pin j
// places from the top, so that "A0", "A1" ... read from the top.
int ChannelPin(const TIOBauteil& demux, int channel) { return static_cast<int>(demux.Outputs.size()) - 1 - channel; }
}  // namespace

TBTAnalogDemux::TBTAnalogDemux() : TAnalogMuxCommon("ADMX", kHelpContext) { SetKind(kDefaultKind); }

void TBTAnalogDemux::Calculate() {
    const int kind = Kind();
    const long double v = GetInputValue(1);
    const int selection = kind >= 0 && GetInputBool(0) ? SelectValue(2, kind) : -1;
    if (selection != LastSelection) {
        for (int j = 0; j < static_cast<int>(Outputs.size()); ++j) {
            SetOutputValue(ChannelPin(*this, j), j == selection ? v : 0.0L);
        }
        LastSelection = selection;
        // The newly selected output holds v now: the next change is measured from it, so that
        // it never keeps a value the input has left.
        LastValue = v;
    } else if (v != LastValue && selection >= 0) {
        LastValue = v;
        SetOutputValue(ChannelPin(*this, selection), v);
    }
}

void TBTAnalogDemux::SimStart() {
    for (int j = 0; j < static_cast<int>(Outputs.size()); ++j) SetOutputValue(j, 0.0L);
    LastValue = 0.0L;
    LastSelection = -1;
}

void TBTAnalogDemux::NameInputPins() {
    const int kind = Kind();
    if (kind < 0) return;
    Inputs[0]->PinLabel = "EN";
    Inputs[1]->PinLabel = "IN";
    NameSelectInputs(2, kind);
}

void TBTAnalogDemux::NameOutputPins() {
    for (int j = 0; j < static_cast<int>(Outputs.size()); ++j) {
        Outputs[static_cast<std::size_t>(ChannelPin(*this, j))]->PinLabel = "A" + std::to_string(j);
    }
}

std::string TBTAnalogDemux::GetTypeName() const {
    return ByLanguage("Demultiplexer\ranalog", "Analogue\rDemultiplexer", "D\xE9multiplexeur\ranalogique");
}

}  // namespace nemrix
