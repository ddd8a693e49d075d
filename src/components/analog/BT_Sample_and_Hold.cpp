/*
 * Passes an analog input through while the control input is high and repeats the last sampled
 * value while it is low. Held carries that value from step to step, and SaveState and LoadState
 * carry it from run to run. SimStart clears it, so a restored value survives only if LoadState
 * runs after SimStart.
 */
#include "components/analog/BT_Sample_and_Hold.h"

#include "components/digital/GateCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTSample::TBTSample() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "S&H";
    HelpContext = kHelpContext;
}

void TBTSample::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "S&H", 40, BodyCenterX(*this) - 35, BodyCenterY(*this) - 32);
}

void TBTSample::Calculate() {
    // Held is updated before the output is written, so the output follows the input without a step
    // of delay.
    if (GetInputBool(1)) Held = GetInputValue(0);
    SetOutputValue(0, Held);
}

void TBTSample::SimStart() {
    SetOutputValue(0, 0.0L);
    Held = 0.0L;
}

void TBTSample::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(boardName + "." + Label(), "Hold", static_cast<double>(Held));
}

bool TBTSample::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // A missing entry reads as 0. The output is set at once, so it already shows the held value
    // before the first Calculate.
    Held = ini.ReadFloat(boardName + "." + Label(), "Hold", 0.0);
    SetOutputValue(0, Held);
    return true;
}

void TBTSample::NameInputPins() {
    static const char* const kLabels[] = {"E", "/Hld"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTSample::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTSample::GetTypeName() const {
    return ByLanguage("Sample & Hold", "Sample & Hold", "Echantilloneur\rbloqueur");
}

}  // namespace nemrix
