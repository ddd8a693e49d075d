/*
 * Differentiates a filtered input with a lag that fades the output once the input stands still. Y,
 * PreviousInput and Stamp advance together at the end of a computation, and a step that returns
 * early leaves all three as they were.
 */
#include "components/analog/BT_DT1_Glied.h"

#include <QPoint>

#include "components/analog/ControllerCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"

namespace nemrix {

TBTDT1::TBTDT1() : TSampledBT("DT1-", kHelpContext, 3, &InputFilter, kFilterFileVersion) {}

void TBTDT1::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kStepResponse[] = {{-38, -26}, {-17, -1}, {-7, 9}, {6, 16}, {19, 20}, {38, 21}};
    DrawControllerSymbol(canvas, *this, kStepResponse, 6);
}

void TBTDT1::Calculate() {
    const int64_t now = Now();
    const long double elapsed = Elapsed(now);
    const long double x = GetInputValue(0);
    const long double kd = GetInputValue(1);
    const long double t1 = GetInputValue(2);
    const long double xf = InputFilter.Filter(x);  // in every step
    if (!(elapsed >= Sample.Period || Sample.Period == 0.0L)) return;
    const long double divisor = t1 + elapsed;
    if (divisor == 0.0L) return;  // held: the next computation spans the whole interval
    // With T1 = 1, elapsed = 1, KD = 2 and an input rise of 3 from rest, Y becomes 6 / 2 = 3; with
    // a steady input the next such step gives 1.5.
    Y = (Y * t1 + (xf - PreviousInput) * kd) / divisor;
    SetOutputValue(0, Y);
    PreviousInput = xf;
    Stamp = now;
}

void TBTDT1::SimStart() {
    Stamp = Now();
    Y = 0.0L;
    InputFilter.Reset();
    SetOutputValue(0, 0.0L);
    // PreviousInput is kept from the previous run.
}

void TBTDT1::SaveState(TIniFile& ini, const std::string& boardName) {
    // Saved as a double, so extra long double precision is dropped.
    ini.WriteFloat(StateSection(boardName), "Value", static_cast<double>(Y));
}

bool TBTDT1::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // SimStart clears Y, so a restored value lasts only if this runs after it.
    Y = ini.ReadFloat(StateSection(boardName), "Value", 0.0);
    SetOutputValue(0, Y);
    return true;
}

void TBTDT1::NameInputPins() {
    static const char* const kLabels[] = {"X", "KD", "T1"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTDT1::NameOutputPins() { NameControllerOutput(*this); }

std::string TBTDT1::GetTypeName() const { return "DT1"; }

}  // namespace nemrix
