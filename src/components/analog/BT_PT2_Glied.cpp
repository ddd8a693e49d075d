/*
 * Lets the output follow the input through two coupled states, V driving Y and Y acting back on V,
 * so that with little damping it can swing past its target. Calculate serves the reset, then steps
 * both states by the fixed period or by the measured time. V and Y belong together: reset,
 * SimStart, SaveState and LoadState treat them as a pair.
 */
#include "components/analog/BT_PT2_Glied.h"

#include <QPoint>

#include "components/analog/ControllerCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"

namespace nemrix {

TBTPT2::TBTPT2() : TSampledBT("PT2-", kHelpContext, 5) {}

void TBTPT2::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kStepResponse[] = {{-38, 24}, {-31, -24}, {-27, -33}, {-25, -35}, {-23, -36}, {-20, -35},
                                           {-15, -25}, {-13, -23}, {-10, -22}, {-4, -28},  {-1, -30},  {0, -30},
                                           {3, -28},   {6, -25},   {8, -24},   {12, -26},  {38, -26}};
    DrawControllerSymbol(canvas, *this, kStepResponse, 17);
}

void TBTPT2::Calculate() {
    const int64_t now = Now();
    if (!GetInputBool(4)) {
        V = 0.0L;
        Y = 0.0L;
        SetOutputValue(0, 0.0L);
        Stamp = now;
        return;
    }
    const long double x = GetInputValue(0);
    const long double p = GetInputValue(1);
    const long double w = GetInputValue(2);
    const long double d = GetInputValue(3);
    if (!Sample.Continuous()) {
        if (Elapsed(now) < Sample.Period) return;
        const long double t = Sample.Period;
        // V must be updated before Y, which uses the new V. With T 0.1, X, P and 1/T 1 and D 0.5,
        // the first step gives V 0.1 and Y 0.01, the second V 0.189 and Y 0.0289.
        V = LimitValue(V + t * ((p * x - Y) - 2.0L * d * V) * w, -kSampledLimit, kSampledLimit);
        Y = LimitValue(Y + t * V * w, -kSampledLimit, kSampledLimit);
        SetOutputValue(0, Y);
        AdvanceStamp();
        return;
    }
    const long double dt = Elapsed(now);
    // The gain acts on the input side, so a change of P reaches the output through the lag and not
    // as a jump.
    V += ((p * x - Y) - 2.0L * d * V) * dt * w;
    Y += dt * V * w;
    SetOutputValue(0, Y);
    Stamp = now;
}

void TBTPT2::SimStart() {
    Stamp = Now();
    V = 0.0L;
    Y = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTPT2::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(boardName);
    ini.WriteFloat(section, "Value1", static_cast<double>(V));
    ini.WriteFloat(section, "Value2", static_cast<double>(Y));
}

bool TBTPT2::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(boardName);
    V = ini.ReadFloat(section, "Value1", 0.0);
    Y = ini.ReadFloat(section, "Value2", 0.0);
    // Y already contains the gain, so the restored state can be driven as it is, before the inputs
    // are read.
    SetOutputValue(0, Y);
    return true;
}

void TBTPT2::NameInputPins() {
    static const char* const kLabels[] = {"X", "P", "1/T", "D", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 5; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTPT2::NameOutputPins() { NameControllerOutput(*this); }

std::string TBTPT2::GetTypeName() const { return "PT2"; }

}  // namespace nemrix
