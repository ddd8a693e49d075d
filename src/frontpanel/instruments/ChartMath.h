#pragma once
// The arithmetic of the recorder chart: the four pixel mappings of its grid, curves and scales,
// the grid and label spacings, and the texts of its labels, read-out and notes. Pixel values are
// rounded to the nearest integer, halves to even; a value whose magnitude reaches 2147482647 is
// not converted and gives a sentinel (2147482646 for x, 2147482647 for y).
#include <string>
#include <vector>

#include "core/text/formats.h"

namespace nemrix {

enum class TTimeMode { tmNone = 0, tmZeit = 1, tmUhrzeit = 2 };

constexpr int kChartXSentinel = 2147482646;
constexpr int kChartYSentinel = 2147482647;
// On paper a mapped value at or beyond ±2147483647 becomes this sentinel.
constexpr int kPageSentinel = 2147483647;

struct TChartRange {
    double XMin = -1.2;
    double XMax = 11.2;
    double YMin = -1.5;
    double YMax = 11.2;
};

// The grid's mappings (w, h: the grid's size).
int RasterXToPix(double xMin, double xMax, int w, double x);
int RasterYToPix(double yMin, double yMax, int h, double y);
double RasterXValue(double xMin, double xMax, int w, int px);
double RasterYValue(double yMin, double yMax, int h, int py);
// The curves' and the x scale's mappings.
int CurveXToPix(double xMin, double xMax, int w, double x);
int CurveYToPix(double yMin, double yMax, int h, double y);
// The y scale's mapping (its height includes the 25 pixels of the x strip below the grid).
int YScaleYToPix(double yMin, double yMax, int h, double y);
// Paper: R(v); the sentinel at or beyond ±2147483647.
int PageRound(double v);

// The grid's x step for the mode (w: grid width), its y step (h: grid height).
double GridXStep(TTimeMode mode, double xMin, double xMax, int w);
double GridYStep(double yMin, double yMax, int h);
// The x scale's label step (w: the scale's width); the y scale's (h: its height).
double XScaleStep(TTimeMode mode, double xMin, double xMax, int w);
double YScaleStep(double yMin, double yMax, int h);

// The first multiple of the step not below the minimum.
double FirstMultiple(double minimum, double step);

// The values a scale, grid or label walk visits: first, first + step, ... while below last (up to
// and including last when inclusive). Every such walk of a chart goes through here, so that none
// runs unbounded whatever range a file or a drag sets: at most maxCount values (pass the pixel
// extent: more lines than pixels cannot be told apart); when the range holds more steps than that,
// every k-th multiple of the step, so that the values still spread over the whole range; and the
// walk ends where adding the step no longer moves the value (far from zero a small step is lost in
// the rounding). A value whose magnitude is below snapZero becomes exactly 0 and the walk goes on
// from 0 (the y scale's labels). Nothing for a step that is not above 0 or ends that are not finite.
std::vector<double> StepValues(double first, double last, double step, bool inclusive, int maxCount,
                               double snapZero = 0);
// The most values a walk over that many pixels takes with them at least minSpacing pixels apart.
// The spacing rules above keep grid lines and labels apart (x labels 40 pixels and more, y labels
// and grid lines 10 and more), so only a range far from zero, where no step of the tables spreads
// them, is thinned: grid lines to 4 pixels, labels to 40 (x) and 10 (y) pixels.
int MaxWalkValues(int pixels, int minSpacing);
constexpr int kGridLineSpacing = 4;
constexpr int kXLabelSpacing = 40;
constexpr int kYLabelSpacing = 10;

// General format with the precision and exponent digits, the locale's decimal separator.
std::string ChartNumber(double v, int precision, int digits);
// Whether XMin or XMax lies outside the open interval (-60, 60).
bool BeyondAMinute(double xMin, double xMax);
// An x label on screen: tmNone v (precision 4, digits 2); tmZeit the duration beyond a minute,
// else as tmNone; tmUhrzeit the clock text of the start time plus v. Seconds beyond every calendar
// (9.2e18 and more) read as numbers in every mode, here and in the read-out and note texts.
std::string XLabelText(TTimeMode mode, double xMin, double xMax, double v, TDateTime startZeit);
// The read-out texts: "x = "/"t = " and x, "y = " and y (precision 4, digits 4).
std::string ReadoutXText(TTimeMode mode, double xMin, double xMax, double x, TDateTime startZeit);
std::string ReadoutYText(double y);
// A new note's text: the x part and "y=" + y.
std::string NoteText(TTimeMode mode, double xMin, double xMax, double x, double y, TDateTime startZeit);

}  // namespace nemrix
