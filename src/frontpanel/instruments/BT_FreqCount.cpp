/*
 * Measures the rate of rising edges on one logic input against the performance counter. Calculate
 * updates both a smoothed reciprocal of the period and an edge count, and publishes one of them
 * whenever the gate has run out. SimStart opens a new gate and clears both values, while PrevLevel
 * and LastEdge carry over from the previous run.
 */
#include "frontpanel/instruments/BT_FreqCount.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// The gate in units of 10 microseconds.
constexpr long double kGateUnits = 100000.0L;

}  // namespace

TBTFreqCount::TBTFreqCount() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "FC";
    HasDialog = false;
    HelpContext = kHelpContext;
}

std::string TBTFreqCount::GetTypeName() const {
    return ByLanguage("Frequenzz\xE4hler", "Frequency\rcounter", "Compteur\rfr\xE9quence");
}

void TBTFreqCount::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "CLK";
}

void TBTFreqCount::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "f";
}

void TBTFreqCount::SimStart() {
    GateStart = platform::GetClock().PerformanceCounter();
    EdgeCount = 0;
    SetOutputValue(0, 0.0L);
    Smoothed = 0.0L;
}

void TBTFreqCount::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    // At least 1, because the value is a divisor below.
    const long double frequency = static_cast<long double>(std::max<int64_t>(1, clock.PerformanceFrequency()));
    const bool clk = GetInputBool(0);
    if (clk && !PrevLevel) {
        // Two edges with the same counter reading would give a period of zero; such an edge is
        // counted but leaves the smoothed value alone.
        if (LastEdge != now) {
            const long double dt = static_cast<long double>(now - LastEdge) / frequency;
            // For a period of 0.02 s and Smoothed at 0 this gives 9999 / 0.02 / 10000 = 49.995,
            // and the next equal period brings it to almost exactly 50.
            Smoothed = (Smoothed + 9999.0L / dt) / 10000.0L;
        }
        ++EdgeCount;
        LastEdge = now;
    }
    PrevLevel = clk;
    // Rounded to whole units: 0.999996 s gives 99999.6, rounds to 100000 and closes the gate,
    // while 0.999994 s gives 99999 and leaves it open.
    const long double gate = std::nearbyint(static_cast<long double>(now - GateStart) / frequency * kGateUnits);
    if (gate < kGateUnits) return;
    SetOutputValue(0, Smoothed > 100.0L ? static_cast<long double>(EdgeCount) : Smoothed);
    EdgeCount = 0;
    // The new gate starts at this step's reading, so the time by which the old one overran is not
    // carried over.
    GateStart = now;
}

void TBTFreqCount::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 60, false, true);
    canvas->save();
    canvas->setFont(font);
    canvas->setPen(SymbolColor(*this));
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->drawText(QPoint(BodyCenterX(*this) - 10, BodyCenterY(*this) - 42 + QFontMetrics(font).ascent()),
                     QStringLiteral("f"));
    canvas->restore();
}

}  // namespace nemrix
