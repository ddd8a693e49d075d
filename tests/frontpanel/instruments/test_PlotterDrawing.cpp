// The pen plotter's drawing on an offscreen picture: what the component makes of its inputs, the
// strokes of the pen (pixel probes), lifting outside the range, the parts reported as changed,
// the wipe on a changed label, fading, the grid and the labels, and a changed size.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/TestSupport.h"
#include "frontpanel/instruments/PlotterDrawing.h"

namespace nemrix {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// A pixel as (red, green, blue).
struct TRgb {
    int r, g, b;
    bool operator==(const TRgb&) const = default;
    // Text is drawn smoothed: its pixels count as dark.
    bool Dark() const { return r < 128 && g < 128 && b < 128; }
};

std::ostream& operator<<(std::ostream& out, const TRgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

TRgb At(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kRed{255, 0, 0};
constexpr TRgb kSilver{0xC0, 0xC0, 0xC0};

TEST(PlotterInputs, PenValuesFromVolts) {
    struct TCase {
        long double volts;
        int maximum;
        int level;
    };
    const TCase cases[] = {
        {6, 255, 255},    {5, 255, 255}, {2.5L, 255, 128},  // 127.5: halves to even
        {0.01L, 255, 1},  {-1, 255, 0},  {kNaN, 255, 0},    {std::numeric_limits<long double>::infinity(), 255, 255},
        {5, 254, 254},    {0, 254, 0},   {1, 254, 51},
    };
    for (const TCase& c : cases) EXPECT_EQ(TPlotterDrawing::Level(c.volts, c.maximum), c.level) << c.volts;

    const std::pair<long double, int> widths[] = {{60, 50}, {50, 50}, {2.4L, 2}, {2.5L, 2}, {3.5L, 4}, {-3, 0}, {kNaN, 0}};
    for (const auto& [value, width] : widths) EXPECT_EQ(TPlotterDrawing::Width(value), width) << value;

    const std::pair<long double, long double> factors[] = {{0, 1}, {kNaN, 1}, {2, 2}, {-0.5L, -0.5L}};
    for (const auto& [value, factor] : factors) EXPECT_EQ(TPlotterDrawing::RangeFactor(value), factor);

    TPlotterDrawing d;
    d.Red = 255;
    d.Green = 128;
    d.Blue = 0;
    EXPECT_EQ(d.PenColour(), 33023u);

    EXPECT_EQ(TPlotterDrawing::LabelText(-15, "V"), "-15V");
    EXPECT_EQ(TPlotterDrawing::LabelText(5, "V"), "5V");
    EXPECT_EQ(TPlotterDrawing::LabelText(1e20L, "mA"), "1E+20mA");
}

class PlotterDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A plain white surface: no grid, no centre lines, no labels, unless a test wants them.
        d.Look.GridKind = TPlotterLook::kNoGrid;
        d.Look.CentreLineX = d.Look.CentreLineY = false;
        d.Look.LabelTop = d.Look.LabelBottom = d.Look.LabelLeft = d.Look.LabelRight = false;
        d.OnChanged = [this](const QRect& part) { changed.push_back(part); };
        d.Resize(QSize(200, 200));
        d.Red = 255;
        d.PenWidth = 3;
        d.Fade = 10;  // no wipe on the first labels
        changed.clear();
    }
    void PenTo(long double x, long double y, bool down = true) {
        d.X = x;
        d.Y = y;
        d.PenDown = down;
        d.PlotStep();
    }
    const QImage& Picture() const { return d.Picture(); }

    TPlotterDrawing d;
    std::vector<QRect> changed;
};

TEST_F(PlotterDrawingTest, APenDownDrawsAHorizontalLineInItsColourAndWidth) {
    EXPECT_EQ(At(Picture(), 100, 100), kWhite);
    PenTo(-5, 0);
    EXPECT_EQ(d.LastPoint(), QPoint(50, 100));
    PenTo(5, 0);
    EXPECT_EQ(d.LastPoint(), QPoint(150, 100));
    for (int x : {55, 100, 145}) {
        for (int y : {99, 100, 101}) EXPECT_EQ(At(Picture(), x, y), kRed) << x << "," << y;
        EXPECT_EQ(At(Picture(), x, 97), kWhite) << x;
        EXPECT_EQ(At(Picture(), x, 103), kWhite) << x;
    }
    EXPECT_EQ(At(Picture(), 40, 100), kWhite);
    EXPECT_EQ(At(Picture(), 160, 100), kWhite);

    // Wide pens draw wide: 50 pixels.
    d.PenWidth = 50;
    d.Blue = 255;
    d.Red = 0;
    PenTo(5, -5);
    EXPECT_EQ(At(Picture(), 150, 130), (TRgb{0, 0, 255}));
    EXPECT_EQ(At(Picture(), 170, 140), (TRgb{0, 0, 255}));
}

TEST_F(PlotterDrawingTest, APointOutsideTheRangeOrNoNumberLiftsTheStroke) {
    for (const auto& [x, y] : {std::pair{20.0L, 5.0L}, std::pair{kNaN, 0.0L}, std::pair{0.0L, kNaN},
                               std::pair{0.0L, -10.5L}}) {
        d.Look.Background = 0xFFFFFF;
        d.Clear();
        PenTo(-5, 5);
        ASSERT_TRUE(d.Stroking());
        PenTo(x, y);
        EXPECT_FALSE(d.Stroking()) << static_cast<double>(x) << "," << static_cast<double>(y);
        EXPECT_EQ(d.LastPoint(), QPoint(50, 50));
        // Back inside: a new stroke starts there, with no line from where the pen left.
        PenTo(5, -5);
        EXPECT_EQ(At(Picture(), 100, 100), kWhite);
        PenTo(0, -5);
        EXPECT_EQ(At(Picture(), 125, 150), kRed);
    }
    // A range of no width, or one that is no number, gives no pixel.
    d.XMin = d.XMax = 0;
    PenTo(0, 0);
    EXPECT_FALSE(d.Stroking());
    d.XMin = -10;
    d.XMax = kNaN;
    PenTo(0, 0);
    EXPECT_FALSE(d.Stroking());
}

TEST_F(PlotterDrawingTest, PenUpMovesOnlyTheMarkerAndTheSamePixelDrawsNothing) {
    PenTo(-5, 0);
    d.SetMarkerVisible(true);
    const QImage before = Picture().copy();
    changed.clear();
    PenTo(5, 5, false);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(d.MarkerRect(), QRect(147, 47, 7, 7));
    // The old and the new place of the marker are shown anew (the new one also for its new
    // colour), nothing else.
    EXPECT_EQ(changed, (std::vector<QRect>{QRect(47, 97, 7, 7), QRect(147, 47, 7, 7), QRect(147, 47, 7, 7)}));
    // The marker takes the pen's colour.
    EXPECT_EQ(d.MarkerColour(), 0x0000FFu);

    // The same pixel again: no line, nothing to show.
    changed.clear();
    PenTo(5, 5);
    PenTo(5.01L, 5.01L);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(Picture(), before);

    // Hidden, the marker stays; shown again, it is on the pen.
    d.SetMarkerVisible(false);
    PenTo(-5, -5, false);
    EXPECT_EQ(d.MarkerRect(), QRect(147, 47, 7, 7));
    d.SetMarkerVisible(true);
    EXPECT_EQ(d.MarkerRect(), QRect(47, 147, 7, 7));
}

TEST_F(PlotterDrawingTest, EachSegmentShowsOnlyItsRectangle) {
    d.PenWidth = 1;
    PenTo(-5, 0);
    changed.clear();
    PenTo(5, 2);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], QRect(QPoint(49, 79), QPoint(151, 101)));
    // A wide pen: the rectangle also holds half its width, so the whole line is shown.
    d.PenWidth = 20;
    changed.clear();
    PenTo(5, -2);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], QRect(QPoint(139, 69), QPoint(161, 131)));
}

TEST_F(PlotterDrawingTest, AChangedLabelWipesTheDrawingOnlyWithoutFading) {
    d.Look.LabelLeft = true;
    for (int fade : {0, 10}) {
        d.Fade = fade;
        d.Clear();
        PenTo(-5, 0);
        PenTo(5, 0);
        // Changing ranges: every step whose labels change.
        for (int step = 1; step <= 3; ++step) {
            d.XMin = -10 - step;
            changed.clear();
            PenTo(5, 0);
            const bool wiped = !changed.empty() && changed.back() == QRect(0, 0, 200, 200);
            EXPECT_EQ(wiped, fade == 0) << fade << " " << step;
            EXPECT_EQ(d.Labels[TPlotterDrawing::kXMin], "-" + std::to_string(10 + step) + "V");
        }
        EXPECT_EQ(At(Picture(), 100, 100) == kRed, fade != 0) << fade;
        // The same labels again: nothing is wiped.
        changed.clear();
        PenTo(5, 0);
        EXPECT_TRUE(changed.empty());
    }
}

TEST_F(PlotterDrawingTest, FadingMovesEveryPixelTowardsTheBackground) {
    struct TCase {
        int fade;
        TRgb expected;
        int tolerance;
    };
    const TCase cases[] = {
        {128, {255, 128, 128}, 1},
        {254, {255, 255, 255}, 1},
        {0, {255, 0, 0}, 0},
        {1, {255, 1, 1}, 0},
    };
    for (const TCase& c : cases) {
        d.Clear();
        PenTo(-5, 0);
        PenTo(5, 0);
        d.Fade = c.fade;
        changed.clear();
        d.FadeStep();
        const TRgb got = At(Picture(), 100, 100);
        EXPECT_NEAR(got.r, c.expected.r, c.tolerance) << c.fade;
        EXPECT_NEAR(got.g, c.expected.g, c.tolerance) << c.fade;
        EXPECT_NEAR(got.b, c.expected.b, c.tolerance) << c.fade;
        EXPECT_EQ(changed.empty(), c.fade == 0);
    }
    // Towards any background: black to a dark blue.
    d.Look.Background = 0x400000;  // $00BBGGRR
    d.Clear();
    PenTo(-5, 0);
    PenTo(5, 0);
    d.Fade = 254;
    d.FadeStep();
    EXPECT_EQ(At(Picture(), 100, 100), (TRgb{1, 0, 64}));
}

TEST_F(PlotterDrawingTest, GridAndLabelsComeBackAfterEveryFade) {
    d.Look.GridKind = TPlotterLook::kCartesian;
    d.Look.LabelLeft = true;
    d.Clear();
    d.Fade = 254;
    PenTo(0, 0);  // the labels are built
    d.FadeStep();
    d.FadeStep();
    EXPECT_EQ(At(Picture(), 10, 5), kSilver);
    EXPECT_EQ(d.Labels[TPlotterDrawing::kXMin], "-10V");
    // The label's text is there in the text colour (black).
    int dark = 0;
    for (int y = 103; y < 118; ++y) {
        for (int x = 3; x < 30; ++x) dark += At(Picture(), x, y).Dark() ? 1 : 0;
    }
    EXPECT_GT(dark, 5);
}

TEST_F(PlotterDrawingTest, CartesianAndPolarGrids) {
    d.Resize(QSize(201, 101));  // w = 200, h = 100
    d.Look.GridKind = TPlotterLook::kCartesian;
    d.Clear();
    // 21 vertical lines at round(200 i / 20), 21 horizontal ones at round(100 i / 20).
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(At(Picture(), 10 * i, 7), kSilver) << i;
        EXPECT_EQ(At(Picture(), 13, static_cast<int>(std::nearbyint(100 * i / 20.0))), kSilver) << i;
    }
    EXPECT_EQ(At(Picture(), 15, 7), kWhite);

    // Polar: ten rings, counted along the horizontal through the centre.
    d.Look.GridKind = TPlotterLook::kPolar;
    d.Clear();
    int rings = 0;
    bool onRing = false;
    for (int x = 0; x <= 100; ++x) {
        const bool grid = At(Picture(), x, 50) == kSilver;
        if (grid && !onRing) ++rings;
        onRing = grid;
    }
    EXPECT_EQ(rings, 10);

    // The centre lines, two pixels wide.
    d.Look.GridKind = TPlotterLook::kNoGrid;
    d.Look.CentreLineX = d.Look.CentreLineY = true;
    d.Clear();
    EXPECT_EQ(At(Picture(), 100, 20), kSilver);
    EXPECT_EQ(At(Picture(), 30, 50), kSilver);
    EXPECT_EQ(At(Picture(), 30, 40), kWhite);
}

TEST_F(PlotterDrawingTest, EachLabelOnlyWithItsFlag) {
    d.XMin = -15;
    d.XMax = 5;
    PenTo(0, 0);
    EXPECT_EQ(d.Labels[TPlotterDrawing::kXMin], "-15V");
    EXPECT_EQ(d.Labels[TPlotterDrawing::kXMax], "5V");
    // Where each label goes: left, right, top, bottom.
    const QRect places[] = {QRect(3, 103, 25, 12), QRect(180, 103, 17, 12), QRect(103, 3, 25, 12),
                            QRect(103, 183, 25, 12)};
    const auto darkIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) n += At(Picture(), x, y).Dark() ? 1 : 0;
        }
        return n;
    };
    for (int flag = 0; flag < 4; ++flag) {
        d.Look.LabelLeft = flag == 0;
        d.Look.LabelRight = flag == 1;
        d.Look.LabelTop = flag == 2;
        d.Look.LabelBottom = flag == 3;
        d.Clear();
        for (int place = 0; place < 4; ++place) {
            EXPECT_EQ(darkIn(places[place]) > 3, place == flag) << "flag " << flag << " place " << place;
        }
    }
}

TEST_F(PlotterDrawingTest, AChangedSizeClearsTheSameSizeDoesNot) {
    PenTo(-5, 0);
    PenTo(5, 0);
    EXPECT_FALSE(d.Resize(QSize(200, 200)));
    EXPECT_EQ(At(Picture(), 100, 100), kRed);
    EXPECT_TRUE(d.Resize(QSize(300, 150)));
    EXPECT_EQ(d.Size(), QSize(300, 150));
    EXPECT_EQ(At(Picture(), 150, 75), kWhite);
    EXPECT_FALSE(d.Stroking());
    // The background lies inside a frame of the grid colour.
    EXPECT_EQ(At(Picture(), 0, 0), kSilver);
    EXPECT_EQ(At(Picture(), 299, 149), kSilver);
    // No size, no picture: the pen draws nothing and nothing fails.
    EXPECT_TRUE(d.Resize(QSize(0, 0)));
    EXPECT_TRUE(d.Picture().isNull());
    d.Fade = 5;
    d.FadeStep();
    PenTo(1, 1);
}

// The strokes a step records are drawn when the picture is next looked at (or in the step once
// too many wait). A drawing looked at after every step (each stroke drawn at once, alone) and one
// looked at only now and then must hold the same pixels, through colours, widths, lifts, labels
// that wipe, fades and the grid drawn over the trace.
TEST(PlotterLateStrokes, TheSamePixelsAsStrokesDrawnAtOnce) {
    TPlotterDrawing now, late;
    for (TPlotterDrawing* d : {&now, &late}) {
        d->Look.GridKind = TPlotterLook::kCartesian;
        d->Look.LabelLeft = d->Look.LabelTop = false;
        d->Resize(QSize(160, 120));
    }
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::size_t mostWaiting = 0;
    // Up to step 9000 the late drawing is not looked at (the strokes pile up to the most a step
    // keeps); then wipes, the grid drawn over, fades and looks come in between.
    for (int step = 1; step <= 15000; ++step) {
        const bool mixed = step > 9000;
        const long double x = static_cast<long double>(next(2300)) / 100 - 11.5L;
        const long double y = static_cast<long double>(next(2300)) / 100 - 11.5L;
        const bool down = next(8) != 0;
        const int width = next(4) == 0 ? static_cast<int>(next(51)) : 3;
        const auto red = static_cast<uint8_t>(next(3) * 120);
        const auto blue = static_cast<uint8_t>(next(2) * 200);
        const bool newRange = mixed && next(500) == 0;  // a changed label: wipes while nothing fades
        const int fade = step > 12000 ? 40 : 0;
        for (TPlotterDrawing* d : {&now, &late}) {
            d->X = x;
            d->Y = y;
            d->PenDown = down;
            d->PenWidth = width;
            d->Red = red;
            d->Blue = blue;
            d->Fade = fade;
            if (newRange) d->XMin = d->XMin == -10 ? -11 : -10;
            d->PlotStep();
        }
        (void)now.Picture();
        mostWaiting = std::max(mostWaiting, late.WaitingStrokes());
        if (step < 9000) continue;
        if (step % 1000 == 0) {
            for (TPlotterDrawing* d : {&now, &late}) d->FadeStep();
        }
        if (step % 700 == 0) {
            for (TPlotterDrawing* d : {&now, &late}) d->DrawGrid();
        }
        if (step % 1500 == 0) {
            ASSERT_EQ(now.Picture(), late.Picture()) << "at step " << step;
        }
    }
    EXPECT_EQ(now.Picture(), late.Picture());
    EXPECT_EQ(now.WaitingStrokes(), 0u);
    EXPECT_EQ(mostWaiting, TPlotterDrawing::kMaxWaitingStrokes);
}

}  // namespace
}  // namespace nemrix
