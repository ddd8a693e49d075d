#pragma once
// The oscilloscope's two traces as data and as pictures: the samples of channels A and B at the
// positions 0 … 100 (single precision, volts), the position written last, which channels are on,
// the volts per division of each, the colour scheme and the size of the window's display; the
// tables of the window's lists; the vertical mapping; and the three ways the traces are drawn:
// the full repaint into a rectangle (the window's display with its grid, the board body without),
// the live segment of one sample on the display's picture, and the printout's traces.
//
// A picture shows 10 x 10 divisions: x = round(position x W / 100), ten samples per division;
// y = H div 2 - value x (H / 10) / volts per division, with values off the display drawn one
// pixel beyond its edge.
#include <QSize>
#include <array>
#include <cstdint>

#include "uikit/KitRect.h"

class QPainter;
class QColor;

namespace nemrix {

constexpr int kScopeChannels = 2;
constexpr int kScopePositions = 101;    // sample positions 0 … 100
constexpr int kScopeSweepSamples = 100;  // a sweep writes the positions 0 … 99
constexpr int kScopeTimeBaseCount = 13;
constexpr int kScopeRangeCount = 34;
constexpr int kScopeSchemeCount = 3;

// The items of the "Time/Div" list ("1 ms" … "10 s") and of the "V/Div" lists ("1 µV" … "100 kV"),
// Windows-1252.
extern const std::array<const char*, kScopeTimeBaseCount> kScopeTimeBaseItems;
extern const std::array<const char*, kScopeRangeCount> kScopeRangeItems;

// Volts per division of a "V/Div" item: m x 10 ^ (i div 3 - 6) with m = 1, 2, 5 by i mod 3
// (item 0 = 1e-6, 18 = 1, 21 = 10, 33 = 1e5); 5 for no selection or an index outside the list.
double ScopeVoltsPerDivision(int index);
// Milliseconds per division of a "Time/Div" item: 1, 2, 5 … 10000 for 0 … 12; 1 otherwise.
int ScopeMsPerDivision(int index);

// A trigger level (kept in double precision) of a pin value or a text: beyond the double range an
// infinity of its sign.
double ScopeLevel(long double value);

// A colour scheme ($00BBGGRR): display background, trace on screen, trace printed without
// background.
struct TScopeScheme {
    uint32_t Background;
    uint32_t Trace;
    uint32_t Printed;
};
// 0 blue, 1 green, 2 yellow; anything else gives the blue one.
const TScopeScheme& ScopeScheme(int farbStil);
bool IsScopeScheme(int farbStil);

// The vertical mapping for a picture `height` pixels high: y = height div 2 - value x (height /
// 10) / range; y below 0 or no number gives -1, y beyond `clampHeight` gives clampHeight + 1,
// otherwise y rounded (halves to even).
int ScopeMapY(double value, double range, int height, int clampHeight);

// The screen grid between x = a and x = b on a display W x H: for i = 1 … 9 a horizontal line at
// round(i H / 10) from a - 1 to b + 1, and where a < round(i W / 10) <= b a vertical line there
// over the whole height; the centre lines ($C0C0C0) lighter than the others ($808080).
void PaintScopeGrid(QPainter& painter, int a, int b, int w, int h);

class TScopeTrace {
public:
    std::array<std::array<float, kScopePositions>, kScopeChannels> Samples{};
    int Position = 0;  // the position written last; the trace has a gap after it
    std::array<bool, kScopeChannels> ChannelOn{};
    std::array<double, kScopeChannels> Range{10.0, 10.0};  // volts per division
    int FarbStil = 0;
    QSize Display{0, 0};  // the window's display (its height is the mapping's clamp)

    // A pin value as a sample: beyond the single range it becomes an infinity of its sign.
    static float ToSingle(long double value);

    // Stores the sample and makes it the current position (a channel or position outside the
    // store is ignored).
    void Store(int position, int channel, long double value);
    // The sample's y in a picture of that height.
    int MapY(int channel, int position, int height) const;
    // The screen-x of a position on a display `width` wide: round(single(width / 100) x position).
    static int LiveX(int width, int position);

    // Fills r with the background and, when asked, the grid over r's width; then the traces of
    // the channels that are on, with the gap after the current position; nothing outside r.
    void PaintFull(QPainter& painter, const TRect& r, bool grid) const;
    // The two halves of PaintFull: the background with the grid, and the traces over it.
    void PaintBackground(QPainter& painter, const TRect& r, bool grid) const;
    void PaintTraces(QPainter& painter, const TRect& r) const;
    // One sample as the display draws it while it arrives, on the display's picture: the grid
    // between its x and the next position's, and below position 100 the old segment to the next
    // position erased, the sample stored and the segment from the previous position drawn. At
    // position 100 nothing is stored. The current position becomes the given one.
    void PaintLive(QPainter& painter, int position, int channel, long double value);
    // The printout's traces on a display of the trace's size, positions 0 … 99, in that pen.
    void PaintPrintTraces(QPainter& painter, const QColor& pen) const;
};

}  // namespace nemrix
