/*
 * Computes the slope of a filtered input, either from step to step or at fixed sample times.
 * Stamp, SampleNumber, LastInput and the filter form one state, which Reset renews at run start
 * and in each step with "/RST" low.
 */
#include "components/analog/BT_Differenzierer.h"

#include "components/digital/GateCommon.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTDifferenzierer::TBTDifferenzierer() : TSampledBT("DIF", kHelpContext, 2, &InputFilter, kFilterFileVersion) {}

void TBTDifferenzierer::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "dx/dt", 44, BodyCenterX(*this) - 40, BodyCenterY(*this) - 50);
}

void TBTDifferenzierer::Calculate() {
    if (!GetInputBool(1)) {
        Reset();
        return;
    }
    const long double x = GetInputValue(0);
    const int64_t now = Now();
    const long double dt = Elapsed(now);
    const long double xf = InputFilter.Filter(x);
    if (!Sample.Continuous()) {
        const long double period = Sample.Period;
        // With a period of 0.1 s, samples fall due 0.1, 0.2 and 0.3 s after the stamp, so a late
        // step does not shift the later ones.
        if (dt < period * SampleNumber) return;
        SetOutputValue(0, (xf - LastInput) / period);
        LastInput = xf;
        if (++SampleNumber >= kRebaseSample) {
            // Old stamp + 999 periods with number 1 gives the same due time as the old stamp with
            // number 1000.
            AdvanceStamp(kRebaseSample - 1);
            SampleNumber = 1;
        }
        return;
    }
    // No time has passed since the previous step: hold everything.
    if (!(dt > 0.0L)) return;
    SetOutputValue(0, (xf - LastInput) / dt);
    LastInput = xf;
    Stamp = now;
}

void TBTDifferenzierer::SimStart() {
    Reset();
}

void TBTDifferenzierer::Reset() {
    Stamp = Now();
    SampleNumber = 1;
    // The first slope after a reset is therefore measured from 0.
    LastInput = 0.0L;
    SetOutputValue(0, 0.0L);
    InputFilter.Reset();
}

void TBTDifferenzierer::NameInputPins() {
    static const char* const kLabels[] = {"X", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTDifferenzierer::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Y";
}

std::string TBTDifferenzierer::GetTypeName() const {
    return ByLanguage("Differenzierer", "Differential", "Diff\xE9rentiel");
}

}  // namespace nemrix
