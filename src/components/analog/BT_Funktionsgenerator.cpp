/*
 * Derives five waves from one common phase, so they stay in step with each other. SimStart sets
 * the phase time to 0 and takes a counter reading; each Calculate adds the elapsed time, takes off
 * a period when the sum runs over and works out the outputs from the fraction of the period
 * reached. The wave enum gives the output numbers and the order of the pin labels, while the glyph
 * list runs the opposite way, sine first, so a new wave has to be entered in all three.
 */
#include "components/analog/BT_Funktionsgenerator.h"

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <cmath>
#include <iterator>
#include <vector>

#include "components/analog/GeneratorCommon.h"
#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr long double kTwoPi = 6.283185307179586477L;

// Output pins are laid out with the last one at the top, so the waves read SIN, REC, TRI, RUP, DWN
// from the top beside their glyphs.
enum { kDwn, kRup, kTri, kRec, kSin, kWaveCount };

// The waveform glyphs beside the outputs, as offsets from the glyph centre.
const std::vector<std::vector<QPoint>>& Glyphs() {
    static const std::vector<std::vector<QPoint>> glyphs = {
        {{-15, 0}, {-13, -4}, {-12, -5}, {-10, -7}, {-8, -8}, {-6, -7}, {-4, -5}, {-2, -2}, {-1, 0}, {0, 2}, {2, 5},
         {4, 7}, {6, 8}, {8, 7}, {10, 5}, {13, 0}},
        {{-15, 0}, {-15, -8}, {-1, -8}, {-1, 8}, {13, 8}, {13, 0}},
        {{-15, 0}, {-8, -8}, {6, 8}, {13, 0}},
        {{-15, 8}, {13, -8}, {13, 8}},
        {{-15, 8}, {-15, -8}, {13, 8}},
    };
    return glyphs;
}

}  // namespace

TBTFktGenerator::TBTFktGenerator() {
    SetInputCount(2);
    SetOutputCount(kWaveCount);
    ElementClassName.clear();
    TypeTag = ByLanguage("SG", "SG", "GS");
    HelpContext = kHelpContext;
}

void TBTFktGenerator::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    const int x = Mirrored ? BodyRect.Left + 30 : BodyRect.Right - 30;
    int row = 0;
    for (const std::vector<QPoint>& glyph : Glyphs()) {
        const int dy = 40 * (row + 1);
        // On a mirrored body the rows count up from the bottom edge, which puts the sine glyph
        // lowest. The glyph shapes themselves are not turned.
        const int y = Mirrored ? BodyRect.Bottom - dy : BodyRect.Top + dy;
        QPolygon line;
        for (const QPoint& p : glyph) line << QPoint(x + p.x(), y + p.y());
        canvas->drawPolyline(line);
        ++row;
    }
    canvas->restore();
}

void TBTFktGenerator::Calculate() {
    const int64_t now = CounterNow();
    PhaseTime += ElapsedSince(PreviousCount, now);
    double f = static_cast<double>(GetInputValue(0));
    const long double a = GetInputValue(1);
    // The lower limit keeps the division below from dividing by 0 and makes 1000 s the longest
    // period.
    if (!(f >= kMinFrequency)) f = kMinFrequency;  // also 0, negative and not a number
    const double period = 1.0 / f;
    // At 100 Hz a step of 25 ms from phase 0 leaves 15 ms here, so x is 1.5 in this step.
    if (PhaseTime > period) PhaseTime -= period;  // once per step
    const double x = PhaseTime / period;
    const long double q = a * static_cast<long double>(x);
    const long double sine = std::sin(kTwoPi * static_cast<long double>(x)) * a;
    SetOutputValue(kSin, sine);
    // For a positive amplitude the sign of the sine tells the half of the period. In the first
    // half the triangle rises from -a to a, passing 0 at x = 0.25; in the second it falls back and
    // passes 0 at x = 0.75, where 4 * (a - 0.75a) - a is 0.
    if (sine >= 0.0L) {
        SetOutputValue(kRec, a);
        SetOutputValue(kTri, 4.0L * q - a);
    } else {
        SetOutputValue(kRec, -a);
        SetOutputValue(kTri, 4.0L * (a - q) - a);
    }
    // This ramp runs from -a to a over a whole period, for example -a/2 at x = 0.25, and the
    // falling one is its negative.
    SetOutputValue(kRup, 2.0L * q - a);
    SetOutputValue(kDwn, a - 2.0L * q);
}

void TBTFktGenerator::SimStart() {
    SetOutputValue(kDwn, 0.0L);
    PreviousCount = CounterNow();
    PhaseTime = 0.0;
}

void TBTFktGenerator::NameInputPins() {
    static const char* const kLabels[] = {"f", "A"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTFktGenerator::NameOutputPins() {
    static const char* const kLabels[kWaveCount] = {"DWN", "RUP", "TRI", "REC", "SIN"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTFktGenerator::GetTypeName() const {
    return ByLanguage("Signalgenerator", "Signal generator", "G\xE9n\xE9rateur\rde signal");
}

}  // namespace nemrix
