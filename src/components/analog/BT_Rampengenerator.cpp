/*
 * Drives a straight ramp between two values after the run input falls, and follows the rest value
 * Y0 while no ramp is running. Calculate handles an edge of the input in a step of its own,
 * latching the start time, both end values and the duration; the following steps work from these
 * latched values. PreviousRun detects the edge, Running tells whether a ramp is in progress.
 */
#include "components/analog/BT_Rampengenerator.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <iterator>

#include "components/analog/GeneratorCommon.h"
#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Pin indexes; the order must match the labels in NameInputPins.
enum { kY1, kY2, kT, kY0, kRun };
// Output pins are laid out with the last one at the top: "Y", "T", "RUN" read from the top.
enum { kOutRun, kOutT, kOutY, kRampOutputCount };
}  // namespace

TBTRampenGenerator::TBTRampenGenerator() {
    SetInputCount(5);
    SetOutputCount(kRampOutputCount);
    ElementClassName.clear();
    TypeTag = "RG";
    HelpContext = kHelpContext;
}

void TBTRampenGenerator::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    QPolygon ramp;
    ramp << QPoint(cx + 40, cy + 6) << QPoint(cx + 30, cy + 6) << QPoint(cx + 30, cy - 34) << QPoint(cx - 30, cy + 6)
         << QPoint(cx - 40, cy + 6);
    canvas->drawPolyline(ramp);
    canvas->restore();
}

void TBTRampenGenerator::Calculate() {
    const bool run = GetInputBool(kRun);
    const int64_t now = CounterNow();
    if (run != PreviousRun) {
        PreviousRun = run;
        if (run) {
            // A rising edge ends a ramp early. Y keeps its last value in this step and goes to Y0
            // in the next one, if the input stays high.
            Running = false;
            SetOutputBool(kOutRun, false);
        } else {
            StartCount = now;
            Running = true;
            SetOutputBool(kOutRun, true);
            // Latched at the falling edge, so later changes on these pins do not bend a running
            // ramp.
            StartValue = GetInputValue(kY1);
            EndValue = GetInputValue(kY2);
            Duration = GetInputValue(kT);
        }
        return;
    }
    if (!Running) {
        SetOutputValue(kOutY, GetInputValue(kY0));
        return;
    }
    // A copy is passed so that StartCount stays the start of the ramp whatever the call does with
    // its argument; RampTime is the time since that start, not since the last step.
    int64_t start = StartCount;
    RampTime = ElapsedSince(start, now);
    const long double t = RampTime;
    if (Duration >= t) {
        // With Y1 2, Y2 10, T 4 and t 1, Y is 0.25 x 8 + 2 = 4. The test for 0 avoids 0 / 0 when
        // no time has passed yet.
        SetOutputValue(kOutY, Duration == 0.0L ? EndValue : t / Duration * (EndValue - StartValue) + StartValue);
        SetOutputValue(kOutT, t);
    }
    if (t > Duration) {
        SetOutputBool(kOutRun, false);
        Running = false;
        // The time output ends on exactly the duration, although the step that notices the end
        // comes later.
        SetOutputValue(kOutT, Duration);
    }
}

void TBTRampenGenerator::SimStart() {
    SetOutputValue(kOutRun, 0.0L);
    StartCount = CounterNow();
    RampTime = 0.0;
    Running = false;
    // If the input is already low at the start, there is no edge: a ramp begins only after it has
    // gone high and low again.
    PreviousRun = false;
}

void TBTRampenGenerator::NameInputPins() {
    static const char* const kLabels[] = {"Y1", "Y2", "T", "Y0", "|RUN"};
    for (std::size_t i = 0; i < Inputs.size() && i < 5; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTRampenGenerator::NameOutputPins() {
    static const char* const kLabels[kRampOutputCount] = {"RUN", "T", "Y"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTRampenGenerator::GetTypeName() const {
    return ByLanguage("Rampengenerator", "Ramp generator", "Rampe");
}

}  // namespace nemrix
