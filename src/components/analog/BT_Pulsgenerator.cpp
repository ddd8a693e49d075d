/*
 * Toggles a clock output by collecting real time and comparing it with the wanted length of the
 * current state. Calculate adds the time of the step to Accumulated and, once that exceeds the
 * high or low time, takes this length off and switches State and output together. SimStart must
 * run first, as it sets the counter reading from which the first step is measured.
 */
#include "components/analog/BT_Pulsgenerator.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/analog/GeneratorCommon.h"
#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTPulse::TBTPulse() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "PG";
    HelpContext = kHelpContext;
}

void TBTPulse::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int top = BodyRect.Top;
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    QPolygon train;
    train << QPoint(cx - 25, top + 40) << QPoint(cx - 20, top + 40) << QPoint(cx - 20, top + 20)
          << QPoint(cx - 10, top + 20) << QPoint(cx - 10, top + 40) << QPoint(cx + 20, top + 40)
          << QPoint(cx + 20, top + 20) << QPoint(cx + 25, top + 20);
    canvas->drawPolyline(train);
    canvas->restore();
}

void TBTPulse::Calculate() {
    const double elapsed = ElapsedSince(PreviousCount, CounterNow());
    // The state is a function of time: a step in which no time has passed changes nothing (with
    // both times 0 the carried time would otherwise toggle the output in every step).
    if (!(elapsed > 0.0)) return;
    Accumulated += elapsed;
    double high = static_cast<double>(GetInputValue(0));
    double low = static_cast<double>(GetInputValue(1));
    // A negative length would add time when it is subtracted below, and the carried time would
    // grow with each change.
    if (high < 0.0) high = 0.0;
    if (low < 0.0) low = 0.0;
    if (State) {
        // Both lengths are read anew in each step, so a changed input already applies to the state
        // in progress.
        if (Accumulated > high) {
            Accumulated -= high;
            State = false;
            SetOutputBool(0, false);
        }
    } else if (Accumulated > low) {
        // With TL 0.3 and 0.32 s collected, the output goes high and 0.02 s already counts towards
        // the high time. Setting Accumulated to 0 instead would lengthen the period by the
        // lateness of each step.
        Accumulated -= low;
        State = true;
        SetOutputBool(0, true);
    }
}

void TBTPulse::SimStart() {
    SetOutputBool(0, false);
    PreviousCount = CounterNow();
    Accumulated = 0.0;
    State = false;
}

void TBTPulse::NameInputPins() {
    static const char* const kLabels[] = {"TH", "TL"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTPulse::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "CLK";
}

std::string TBTPulse::GetTypeName() const {
    return ByLanguage("Pulsgenerator", "Pulse generator", "G\xE9n\xE9rateur\rde impulsion");
}

}  // namespace nemrix
