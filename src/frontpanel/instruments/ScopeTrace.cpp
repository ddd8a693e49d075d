/*
 * Keeps the samples of two oscilloscope channels and turns them into pixels. Samples enter through
 * Store or PaintLive, which both narrow the value with ToSingle and move the shared Position; each
 * trace's y then comes from MapY, which hands the sample and its channel's Range to ScopeMapY.
 * PaintFull redraws everything from the stored samples, PaintLive alters only the strip of one
 * sample on an existing picture, and PaintPrintTraces draws without background or grid. Display
 * must hold the picture's size before any of this, as the mapping clamps to its height.
 */
#include "frontpanel/instruments/ScopeTrace.h"

#include <QLine>
#include <QPainter>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/model/GrundBT.h"

namespace nemrix {

namespace {

constexpr uint32_t kCentreLine = 0xC0C0C0;
constexpr uint32_t kGridLine = 0x808080;

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

QPen Pen(uint32_t colour) { return QPen(ColorFromBGR(colour), 0, Qt::SolidLine); }

}  // namespace

// The order must match kMs in ScopeMsPerDivision, because the same index selects the text and the
// number.
const std::array<const char*, kScopeTimeBaseCount> kScopeTimeBaseItems = {
    "1 ms", "2 ms", "5 ms", "10 ms", "20 ms", "50 ms", "100 ms", "200 ms", "500 ms", "1 s", "2 s", "5 s", "10 s"};

// The order must follow the 1, 2, 5 pattern that ScopeVoltsPerDivision computes from the index. A
// hex escape takes in every hex digit after it; \xB5 ends where it should because V is not one.
const std::array<const char*, kScopeRangeCount> kScopeRangeItems = {
    "1 \xB5V",  "2 \xB5V",  "5 \xB5V",  "10 \xB5V", "20 \xB5V", "50 \xB5V", "100 \xB5V", "200 \xB5V", "500 \xB5V",
    "1 mV",     "2 mV",     "5 mV",     "10 mV",    "20 mV",    "50 mV",    "100 mV",    "200 mV",    "500 mV",
    "1 V",      "2 V",      "5 V",      "10 V",     "20 V",     "50 V",     "100 V",     "200 V",     "500 V",
    "1 kV",     "2 kV",     "5 kV",     "10 kV",    "20 kV",    "50 kV",    "100 kV"};

double ScopeVoltsPerDivision(int index) {
    if (index < 0 || index >= kScopeRangeCount) return 5.0;
    static constexpr double kMantissa[3] = {1, 2, 5};
    // Three items make a decade: index 10 has mantissa 2 (10 % 3 = 1) and exponent 10 / 3 - 6 =
    // -3, so 0.002, which is the item "2 mV".
    return kMantissa[index % 3] * std::pow(10.0, index / 3 - 6);
}

int ScopeMsPerDivision(int index) {
    static constexpr int kMs[kScopeTimeBaseCount] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    return index >= 0 && index < kScopeTimeBaseCount ? kMs[index] : 1;
}

double ScopeLevel(long double value) {
    // The limits are tested before the cast, since converting a finite value beyond the range of
    // double is undefined in C++. A NaN fails both tests and passes through.
    if (value > DBL_MAX) return INFINITY;
    if (value < -DBL_MAX) return -INFINITY;
    return static_cast<double>(value);
}

const TScopeScheme& ScopeScheme(int farbStil) {
    static constexpr TScopeScheme kSchemes[kScopeSchemeCount] = {
        {0x800000, 0xFFFF00, 0xFF0000}, {0x646400, 0x00FF00, 0x008000}, {0x006262, 0x00FFFF, 0x008080}};
    return kSchemes[IsScopeScheme(farbStil) ? farbStil : 0];
}

bool IsScopeScheme(int farbStil) { return farbStil >= 0 && farbStil < kScopeSchemeCount; }

int ScopeMapY(double value, double range, int height, int clampHeight) {
    const double pixelsPerVolt = (height / 10.0) / range;
    // The half is an integer division, so a height of 201 has its centre at 100. With height 200
    // and range 5 a volt takes 4 pixels, and 10 V lands at 100 - 40 = 60.
    const double y = (height / 2) - value * pixelsPerVolt;
    if (!(y >= 0)) return -1;  // above the display, or no number
    // After both tests only numbers from 0 to clampHeight reach Round, whose cast to int is
    // undefined for a NaN or an infinity. A sample of plus infinity has already left as -1; minus
    // infinity leaves here.
    if (y > clampHeight) return clampHeight + 1;
    return Round(y);
}

void PaintScopeGrid(QPainter& painter, int a, int b, int w, int h) {
    for (int i = 1; i <= 9; ++i) {
        painter.setPen(Pen(i == 5 ? kCentreLine : kGridLine));
        const int y = Round(i * h / 10.0);
        painter.drawLine(a - 1, y, b + 1, y);
        const int x = Round(i * w / 10.0);
        // Open on the left and closed on the right, so that adjoining live strips draw a shared
        // vertical line once. On a width of 300, positions 9, 10 and 11 lie at 27, 30 and 33: the
        // line at x = 30 belongs to the strip 27 to 30, not to the next.
        if (a < x && x <= b) painter.drawLine(x, 0, x, h);
    }
}

// =============================================================================== the store

float TScopeTrace::ToSingle(long double value) {
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);  // a NaN stays one
}

void TScopeTrace::Store(int position, int channel, long double value) {
    if (channel < 0 || channel >= kScopeChannels || position < 0 || position >= kScopePositions) return;
    Samples[std::size_t(channel)][std::size_t(position)] = ToSingle(value);
    // One Position serves both channels, so a store to either moves the gap of both traces. A
    // rejected call leaves it alone.
    Position = position;
}

// The indexes are not checked here; callers keep them inside the arrays. The clamp is the
// display's height even when the picture has another one.
int TScopeTrace::MapY(int channel, int position, int height) const {
    return ScopeMapY(Samples[std::size_t(channel)][std::size_t(position)], Range[std::size_t(channel)], height,
                     Display.height());
}

int TScopeTrace::LiveX(int width, int position) {
    const float xs = static_cast<float>(width) / 100.0f;
    return Round(static_cast<double>(xs) * position);
}

// =============================================================================== pictures

void TScopeTrace::PaintFull(QPainter& painter, const TRect& r, bool grid) const {
    PaintBackground(painter, r, grid);
    PaintTraces(painter, r);
}

void TScopeTrace::PaintBackground(QPainter& painter, const TRect& r, bool grid) const {
    const TScopeScheme& scheme = ScopeScheme(FarbStil);
    painter.save();
    painter.setClipRect(r.ToQRect());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(r.ToQRect(), ColorFromBGR(scheme.Background));
    // The places of the grid lines come from the display's size; r gives only the horizontal span
    // and the clip.
    if (grid) PaintScopeGrid(painter, r.Left, r.Right, Display.width(), Display.height());
    painter.restore();
}

void TScopeTrace::PaintTraces(QPainter& painter, const TRect& r) const {
    const TScopeScheme& scheme = ScopeScheme(FarbStil);
    painter.save();
    // MapY clamps to the display's height and not to r's, so in a lower rectangle a trace can run
    // past the bottom edge; the clip cuts it there.
    painter.setClipRect(r.ToQRect());
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int h = r.Height();
    painter.setPen(Pen(scheme.Trace));
    // Both channels in one pen: the segments go to the painter together, each drawn as a line of
    // its own.
    std::array<QLine, kScopeChannels * kScopePositions> lines;
    // A channel adds at most 100 segments (j = 1 to 100), so two channels stay within the array's
    // 202 places.
    std::size_t count = 0;
    for (int channel = 0; channel < kScopeChannels; ++channel) {
        if (!ChannelOn[std::size_t(channel)]) continue;
        QPoint at(r.Left, MapY(channel, 0, h) + r.Top);
        for (int j = 1; j < kScopePositions; ++j) {
            const QPoint to(LiveX(r.Width(), j) + r.Left, MapY(channel, j, h) + r.Top);
            // The segment left out joins the newest sample to the oldest one still there from the
            // sweep before. With Position 40 it is the one from 40 to 41; with Position 100 no j
            // matches and the trace is unbroken.
            if (j != Position + 1) lines[count++] = QLine(at, to);
            at = to;
        }
    }
    if (count > 0) painter.drawLines(lines.data(), static_cast<int>(count));
    painter.restore();
}

void TScopeTrace::PaintLive(QPainter& painter, int position, int channel, long double value) {
    if (channel < 0 || channel >= kScopeChannels || position < 0 || position >= kScopePositions) return;
    const int w = Display.width();
    const int h = Display.height();
    const TScopeScheme& scheme = ScopeScheme(FarbStil);
    const int f = LiveX(w, position);
    const int g = LiveX(w, position + 1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintScopeGrid(painter, f, g, w, h);
    if (position < kScopeSweepSamples) {
        painter.setPen(Pen(scheme.Background));
        // This must come before the store, because MapY reads Samples: the old segment can only be
        // painted over while its old start value is still there. position + 1 is at most 100 here
        // and so a valid index.
        painter.drawLine(f, MapY(channel, position, h), g, MapY(channel, position + 1, h));
        Samples[std::size_t(channel)][std::size_t(position)] = ToSingle(value);
        if (position > 0) {
            painter.setPen(Pen(scheme.Trace));
            // Both ends are new values by now: the previous position was stored by its own call,
            // which also erased the old segment between these two.
            painter.drawLine(LiveX(w, position - 1), MapY(channel, position - 1, h), f, MapY(channel, position, h));
        }
    }
    Position = position;
}

void TScopeTrace::PaintPrintTraces(QPainter& painter, const QColor& pen) const {
    const int w = Display.width();
    const int h = Display.height();
    painter.setPen(QPen(pen, 1, Qt::SolidLine));
    for (int channel = 0; channel < kScopeChannels; ++channel) {
        if (!ChannelOn[std::size_t(channel)]) continue;
        QPoint at(0, MapY(channel, 0, h));
        for (int j = 1; j < kScopeSweepSamples; ++j) {
            // Coordinates start at the painter's origin and no clip is set, so the caller places
            // the picture and limits it. The width is divided in double precision here, unlike in
            // LiveX.
            const QPoint to(Round(j * w / 100.0), MapY(channel, j, h));
            if (j != Position + 1) painter.drawLine(at, to);
            at = to;
        }
    }
}

}  // namespace nemrix
