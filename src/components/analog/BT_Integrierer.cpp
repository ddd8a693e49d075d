/*
 * Adds up input times time, with a separate path through Calculate for reset, sampled and
 * continuous work. The paths share the time stamp, which marks the moment up to which the input
 * has been counted: a path that adds to the integral must also move the stamp on, or the same time
 * would count twice. SimStart sets it to the present, so time before the run stays out.
 */
#include "components/analog/BT_Integrierer.h"

#include "components/digital/GateCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTIntegrierer::TBTIntegrierer() : TSampledBT("INT", kHelpContext, 2) {}

void TBTIntegrierer::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "d(+)", 50, BodyCenterX(*this) - 34, BodyCenterY(*this) - 50);
}

void TBTIntegrierer::Calculate() {
    const int64_t now = Now();
    if (!GetInputBool(1)) {
        Integral = 0.0L;
        SetOutputValue(0, 0.0L);
        // Moving the stamp along during the reset keeps that time out of the integral once the
        // reset ends.
        Stamp = now;
        return;
    }
    if (!Sample.Continuous()) {
        // Returning without touching the stamp lets the time go on adding up until a full period
        // is reached.
        if (Elapsed(now) < Sample.Period) return;
        Integral += Sample.Period * GetInputValue(0);
        SetOutputValue(0, Integral);
        // With a period of 0.1 and 0.25 elapsed, one period is added and 0.15 remains, enough for
        // another sample in the next step.
        AdvanceStamp();
        return;
    }
    Integral += GetInputValue(0) * Elapsed(now);
    SetOutputValue(0, Integral);
    Stamp = now;
}

void TBTIntegrierer::SimStart() {
    Stamp = Now();
    Integral = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTIntegrierer::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(StateSection(boardName), "Value", static_cast<double>(Integral));
}

bool TBTIntegrierer::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Integral = ini.ReadFloat(StateSection(boardName), "Value", 0.0);
    // The output is set here because in sampled work Calculate would not write it before a full
    // period has passed.
    SetOutputValue(0, Integral);
    return true;
}

void TBTIntegrierer::NameInputPins() {
    static const char* const kLabels[] = {"E", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTIntegrierer::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTIntegrierer::GetTypeName() const { return ByLanguage("Integrierer", "Integral", "Int\xE9grale"); }

}  // namespace nemrix
