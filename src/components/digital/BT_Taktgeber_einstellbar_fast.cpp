/*
 * Turns the frequency at input 0 into a square wave by comparing the performance counter with the
 * last half-period boundary. SimStart anchors that boundary at the current reading; Calculate then
 * moves it to a new grid when the frequency has changed, and toggles once if a half period has
 * passed. LastBoundary and CurrentFrequency belong together: the boundary is moved with the old
 * frequency before the new one is stored.
 */
#include "components/digital/BT_Taktgeber_einstellbar_fast.h"

#include <cmath>

#include "components/digital/ClockCommon.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

TBTVCO::TBTVCO() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "VCO";
    NeedsTick = true;
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTVCO::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawClockSymbol(canvas, *this);
}

// The frequency must not be zero; the limits in Calculate see to that. A 10 MHz counter and 1000
// Hz give 10000000 / 2000 = 5000 ticks.
int64_t TBTVCO::HalfPeriodTicks(long double frequency, int64_t counterFrequency) {
    return static_cast<int64_t>(std::nearbyint(static_cast<long double>(counterFrequency) / (2.0L * frequency)));
}

void TBTVCO::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    const int64_t counterFrequency = clock.PerformanceFrequency();
    const long double v = GetInputValue(0);
    long double f = v;
    if (!(f >= kMinFrequency)) f = kMinFrequency;  // not a number counts as the lower limit
    if (f > kMaxFrequency) f = kMaxFrequency;

    if (f != CurrentFrequency) {
        // Re-anchor: back to the boundary before the last one, then forward in new half periods
        // to the first one at or after now, then one back: the next boundary lies within one new
        // half period from now.
        LastBoundary -= HalfPeriodTicks(CurrentFrequency, counterFrequency);
        const int64_t half = HalfPeriodTicks(f, counterFrequency);
        // Rounds the step count up. With the boundary at 1000, now at 1950 and half at 300, 4
        // steps lead to 2200 and the step back to 1900. A half period that rounds to 0 ticks must
        // not reach the division.
        if (half > 0 && LastBoundary < now) {
            const int64_t steps = (now - LastBoundary + half - 1) / half;
            LastBoundary += steps * half;
        }
        LastBoundary -= half;
        CurrentFrequency = f;
    }

    const double halfPeriod = 1.0 / (2.0 * static_cast<double>(CurrentFrequency));
    const double sinceBoundary = static_cast<double>(now - LastBoundary) / static_cast<double>(counterFrequency);
    if (halfPeriod > sinceBoundary) return;
    // Tests the raw input, not the limited f: below the minimum the output holds while the
    // boundary still moves on.
    if (v >= kMinFrequency) {
        State = !State;
        SetOutputBool(0, State);
    }
    // Adds one half period instead of jumping to now, so a late step does not shift the later
    // boundaries.
    LastBoundary += HalfPeriodTicks(CurrentFrequency, counterFrequency);
}

void TBTVCO::SimStart() {
    LastBoundary = platform::GetClock().PerformanceCounter();
    State = false;
    SetOutputBool(0, false);
}

void TBTVCO::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "f";
}

void TBTVCO::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "CLK";
}

std::string TBTVCO::GetTypeName() const {
    return ByLanguage("Takt, einstellbar\r0.01Hz...1kHz", "Pulse, adjustable\r0.01Hz...1kHz",
                      "Impulsion ajustable\r0.01Hz...1kHz");
}

}  // namespace nemrix
