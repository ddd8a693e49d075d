/*
 * Turns chart values into pixels and back, picks the spacing of grid lines and labels, and writes
 * the texts for labels, read-out and notes. The step functions try a candidate step by mapping the
 * range's minimum and the minimum plus the step to pixels, then adjust it until the distance fits.
 * FirstMultiple and StepValues turn such a step into the values to visit. Nothing here keeps state
 * between calls.
 */
#include "frontpanel/instruments/ChartMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

// 1000 below the largest int, so the cast in Round and a later - 1 stay in range.
constexpr double kPixLimit = 2147482647.0;
constexpr int kMaxLoop = 400;  // guards the power-of-ten walks against values that are not numbers

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

int Mapped(double v, int sentinel) {
    // Written as a negated less-than so that NaN, for instance from a range of zero width, takes
    // the sentinel too.
    if (!(std::fabs(v) < kPixLimit)) return sentinel;
    return Round(v);
}

constexpr std::array<double, 25> kTimeSteps = {
    2,      5,       10,      30,      60,       120,      300,      600,      1800,
    3600,   7200,    21600,   43200,   86400,    172800,   432000,   864000,   1728000,
    2592000, 4320000, 8640000, 17280000, 43200000, 86400000, 172800000};

using TDistance = std::function<double(double step)>;

// 1, then divided by 10 until below the span, or multiplied by 10 until above it.
double PowerAroundSpan(double span, bool divideOnly) {
    // A span of 50 gives 100 and 0.03 gives 0.01. A span of 0 or less divides until the step
    // underflows to 0, for which StepValues returns nothing.
    double step = 1;
    int guard = 0;
    if (step >= span || divideOnly) {
        while (step >= span && ++guard < kMaxLoop) step /= 10;
    } else {
        while (step <= span && ++guard < kMaxLoop) step *= 10;
    }
    return step;
}

// Loop A: up to 21 times ×10 below 50 pixels, /10 above 500, until 50 <= s <= 500.
void LoopA(double& step, const TDistance& s) {
    for (int i = 0; i < 21; ++i) {
        const double d = s(step);
        if (d >= 50 && d <= 500) return;
        if (d < 50) step *= 10;
        if (d > 500) step /= 10;
    }
}

void TimeTable(double& step, const TDistance& s) {
    for (const double entry : kTimeSteps) {
        // Moves up the table while the current step is narrower than 50 pixels, so it ends on the
        // first entry that reaches 50, or on the largest.
        if (s(step) < 50) step = entry;
    }
}

// With tmNone, a span of 10 at w = 501 has 50 pixels per unit: the power is 100, LoopA brings it
// to 10 (500 pixels), / 5 gives 2 (100) and / 2 gives 1 (50). In a time mode, 600 s at w = 601
// climbs the table to 60 s, which the grid halves to 30 s.
double XStep(TTimeMode mode, double span, const TDistance& s, bool grid) {
    double step = 1;
    if (mode == TTimeMode::tmNone) {
        step = PowerAroundSpan(span, false);
        LoopA(step, s);
        if (s(step) > 200) step /= 5;
        if (s(step) > 80) step /= 2;
        return step;
    }
    // Time ranges of one second or less are divided decimally, since the table starts at 2 s.
    if (step >= span) {
        step = PowerAroundSpan(span, true);
        LoopA(step, s);
        if (s(step) > 250) step /= 5;
        if (s(step) > 100) step /= 2;
        return step;
    }
    if (s(step) > 500) step /= 10;
    if (s(step) > 250) step /= 5;
    if (s(step) > 100) step /= 2;
    TimeTable(step, s);
    if (grid && s(step) > 40) step /= 2;
    return step;
}

double YStep(double span, const TDistance& d) {
    double step = PowerAroundSpan(span, false);
    for (int i = 0; i < 21; ++i) {
        const double v = d(step);
        if (v >= 21 && v <= 199) break;
        if (v < 20) step *= 10;
        if (v > 200) step /= 10;
    }
    if (d(step) > 100) step /= 5;
    if (d(step) > 40) step /= 2;
    return step;
}

}  // namespace

// xMin lands on pixel 0 here but on -1 in CurveXToPix, so the two mappings are not
// interchangeable.
int RasterXToPix(double xMin, double xMax, int w, double x) {
    const double v = (w - 1) / (xMax - xMin) * (x - xMin) + 1;
    if (!(std::fabs(v) < kPixLimit)) return kChartXSentinel;
    return Round(v) - 1;
}

int RasterYToPix(double yMin, double yMax, int h, double y) {
    return Mapped((h - 1) - (h - 1) / (yMax - yMin) * (y - yMin), kChartYSentinel);
}

// Undoes the curve mapping, not the grid's: pixel -1 gives xMin and w - 2 gives xMax.
double RasterXValue(double xMin, double xMax, int w, int px) { return xMin + (xMax - xMin) * (px + 1) / (w - 1); }

double RasterYValue(double yMin, double yMax, int h, int py) { return yMin - (yMax - yMin) * (py - h) / h; }

int CurveXToPix(double xMin, double xMax, int w, double x) {
    const double v = (x - xMin) * ((w - 1) / (xMax - xMin));
    if (!(std::fabs(v) < kPixLimit)) return kChartXSentinel;
    return Round(v) - 1;
}

int CurveYToPix(double yMin, double yMax, int h, double y) {
    return Mapped((h - 1) - (y - yMin) * ((h - 1) / (yMax - yMin)), kChartYSentinel);
}

// For h = 225, yMin lands on pixel 205 and yMax on 5.
int YScaleYToPix(double yMin, double yMax, int h, double y) {
    return Mapped((h - 25) - (y - yMin) * ((h - 25) / (yMax - yMin)) + 5, kChartYSentinel);
}

int PageRound(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return kPageSentinel;
    return Round(v);
}

double GridXStep(TTimeMode mode, double xMin, double xMax, int w) {
    const TDistance s = [&](double step) {
        // Subtracted as doubles, because a sentinel minus a negative pixel can exceed the int
        // range.
        return double(RasterXToPix(xMin, xMax, w, xMin + step)) - RasterXToPix(xMin, xMax, w, xMin);
    };
    return XStep(mode, xMax - xMin, s, true);
}

double GridYStep(double yMin, double yMax, int h) {
    const TDistance d = [&](double step) {
        return std::fabs(double(RasterYToPix(yMin, yMax, h, yMin + step)) - RasterYToPix(yMin, yMax, h, yMin));
    };
    return YStep(yMax - yMin, d);
}

double XScaleStep(TTimeMode mode, double xMin, double xMax, int w) {
    const TDistance s = [&](double step) {
        return double(CurveXToPix(xMin, xMax, w, xMin + step)) - CurveXToPix(xMin, xMax, w, xMin);
    };
    return XStep(mode, xMax - xMin, s, false);
}

double YScaleStep(double yMin, double yMax, int h) {
    const TDistance d = [&](double step) {
        return std::fabs(double(YScaleYToPix(yMin, yMax, h, yMin + step)) - YScaleYToPix(yMin, yMax, h, yMin));
    };
    return YStep(yMax - yMin, d);
}

double FirstMultiple(double minimum, double step) {
    double v = std::nearbyint(minimum / step) * step;
    if (v < minimum) v += step;
    return v;
}

std::vector<double> StepValues(double first, double last, double step, bool inclusive, int maxCount,
                               double snapZero) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(first) || !std::isfinite(last) || maxCount < 1) {
        return values;
    }
    // How many steps the range holds; beyond maxCount every k-th multiple is taken.
    const double steps = (last - first) / step;
    // For 0 to 1000 with step 1 and maxCount 100, 1001 / 100 rounds up to 11, so the walk takes 0,
    // 11 ... 990, which is 91 values.
    if (steps >= maxCount) step *= std::ceil((steps + 1) / maxCount);
    if (!std::isfinite(step)) return values;
    double v = first;
    while (static_cast<int>(values.size()) < maxCount && (inclusive ? v <= last : v < last)) {
        if (std::fabs(v) < snapZero) v = 0;
        values.push_back(v);
        const double next = v + step;
        if (next == v) break;
        v = next;
    }
    return values;
}

// 400 pixels at 40 apart give 12; 0 pixels still give 2, which StepValues accepts as maxCount.
int MaxWalkValues(int pixels, int minSpacing) { return std::max(1, pixels) / std::max(1, minSpacing) + 2; }

std::string ChartNumber(double v, int precision, int digits) {
    return LocalizeDecimalSeparator(FormatGeneral(v, precision, digits));
}

// Tests the range and not the value, so the labels of one axis share one form; a limit of exactly
// 60 counts as beyond.
bool BeyondAMinute(double xMin, double xMax) { return !(xMin > -60 && xMin < 60) || !(xMax > -60 && xMax < 60); }

// Seconds as a duration or a clock time, or nothing when they lie beyond every calendar (more
// whole seconds than a 64-bit count holds): such an x reads as a plain number.
std::optional<std::string> TimeText(TTimeMode mode, double xMin, double xMax, double v, TDateTime startZeit) {
    if (!(std::fabs(v) < 9.2e18)) return std::nullopt;
    if (mode == TTimeMode::tmZeit && BeyondAMinute(xMin, xMax)) return DurationToText(v);
    if (mode == TTimeMode::tmUhrzeit) return TimeOfDayToText(true, v, startZeit);
    return std::nullopt;
}

std::string XLabelText(TTimeMode mode, double xMin, double xMax, double v, TDateTime startZeit) {
    return TimeText(mode, xMin, xMax, v, startZeit).value_or(ChartNumber(v, 4, 2));
}

std::string ReadoutXText(TTimeMode mode, double xMin, double xMax, double x, TDateTime startZeit) {
    return (mode == TTimeMode::tmNone ? "x = " : "t = ") +
           TimeText(mode, xMin, xMax, x, startZeit).value_or(ChartNumber(x, 4, 4));
}

std::string ReadoutYText(double y) { return "y = " + ChartNumber(y, 4, 4); }

std::string NoteText(TTimeMode mode, double xMin, double xMax, double x, double y, TDateTime startZeit) {
    const std::optional<std::string> time = TimeText(mode, xMin, xMax, x, startZeit);
    // A plain number is written with x= in the time modes too, whereas ReadoutXText keeps "t = "
    // there.
    const std::string xPart = time ? *time + " ; " : "x=" + ChartNumber(x, 4, 4) + " ; ";
    return xPart + "y=" + ChartNumber(y, 4, 4);
}

}  // namespace nemrix
