/*
 * Lets S follow the input with a delay and drives S times the gain. Calculate serves the reset
 * first, then takes either the sampled branch, with a fixed step length, or the continuous one,
 * with the measured time. SimStart clears S, so LoadState must come after it for a retained value
 * to last.
 */
#include "components/analog/BT_PT1_Glied.h"

#include <QPoint>

#include "components/analog/ControllerCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"

namespace nemrix {

TBTPT1::TBTPT1() : TSampledBT("PT1-", kHelpContext, 4) {}

void TBTPT1::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kStepResponse[] = {{-38, 23}, {-36, -6}, {-32, -21}, {-24, -28},
                                           {-8, -32}, {14, -34}, {38, -34}};
    DrawControllerSymbol(canvas, *this, kStepResponse, 7);
}

void TBTPT1::Calculate() {
    const int64_t now = Now();
    if (!GetInputBool(3)) {
        S = 0.0L;
        SetOutputValue(0, 0.0L);
        Stamp = now;
        return;
    }
    const long double x = GetInputValue(0);
    const long double p = GetInputValue(1);
    const long double w = GetInputValue(2);
    if (!Sample.Continuous()) {
        if (Elapsed(now) < Sample.Period) return;
        // With T 0.1, X 10 and 1/T1 2, S goes 0, 2, 3.6. The gap X - S shrinks by the factor 1 - T
        // x 1/T1 per step, here 0.8, so S settles on a constant X only while T x 1/T1 stays
        // between 0 and 2.
        S += Sample.Period * (x - S) * w;
        SetOutputValue(0, p * S);
        AdvanceStamp();
        return;
    }
    S += Elapsed(now) * (x - S) * w;
    // The limit acts on S, not on the output, so a gain above 1 can take Y beyond it.
    S = LimitValue(S, -kContinuousLimit, kContinuousLimit);
    SetOutputValue(0, p * S);
    Stamp = now;
}

void TBTPT1::SimStart() {
    Stamp = Now();
    S = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTPT1::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(StateSection(boardName), "Value", static_cast<double>(S));
}

bool TBTPT1::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    S = ini.ReadFloat(StateSection(boardName), "Value", 0.0);
    SetOutputValue(0, S);
    return true;
}

void TBTPT1::NameInputPins() {
    static const char* const kLabels[] = {"X", "P", "1/T1", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 4; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTPT1::NameOutputPins() { NameControllerOutput(*this); }

std::string TBTPT1::GetTypeName() const { return "PT1"; }

}  // namespace nemrix
