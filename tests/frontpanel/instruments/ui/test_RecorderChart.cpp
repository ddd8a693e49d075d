// The recorder chart: the range rules, mappings, grid and label steps, read-out and note texts,
// mouse zooming, panning and stretching, comment notes and their dialog, soft scrolling and the
// page painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <cmath>
#include <limits>
#include <vector>
#include <exception>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/editor/XorFigures.h"
#include "core/text/formats.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/instruments/ChartMath.h"
#include "frontpanel/ui/DLG_Ausdruck_Beschriften.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/instruments/ui/KommentarDlg.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "uikit/KitStartup.h"

namespace nemrix {
namespace {

// Sends the event synchronously, so a test can check the result on the next line. The button
// arguments follow Qt's rules: a move has no button of its own and only reports the held ones, and
// a release no longer lists the released one. A move with Qt::NoButton is therefore plain
// hovering.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// The whole distance arrives in a single move event, and the release repeats its position. A
// handler that acted on both would count the distance twice.
void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    Mouse(w, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, modifiers);
}

// Fixture with a shown chart whose plot has round sizes, so the tests can work out expected ranges
// and pixels by hand. Derived fixtures must call this SetUp first.
class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The inner size is 630 x 400: 600 for the grid plus 30 for the y scale, and 375 for the
        // grid plus 25 for the x scale. The frame is added on both sides, so a change of
        // kFrameWidth leaves the plot as it is.
        chart = std::make_unique<TGraf>();
        // Plot panel 600 x 400: grid 600 x 375.
        chart->resize(600 + 30 + 2 * TGraf::kFrameWidth, 400 + 2 * TGraf::kFrameWidth);
        chart->show();  // offscreen
        // Attached after the resize and the show, so what those trigger is not counted. Tests that
        // set a starting range put the counter back to zero before the step they examine.
        chart->OnZoomChanged = [this] { ++zoomEvents; };
    }

    // Looks at the grid alone. The scales and the curves keep range values of their own, which is
    // why some tests check XScale, YScale or Curves as well.
    void ExpectRange(double x0, double x1, double y0, double y1) const {
        EXPECT_DOUBLE_EQ(chart->Raster->XMin, x0);
        EXPECT_DOUBLE_EQ(chart->Raster->XMax, x1);
        EXPECT_DOUBLE_EQ(chart->Raster->YMin, y0);
        EXPECT_DOUBLE_EQ(chart->Raster->YMax, y1);
    }

    std::unique_ptr<TGraf> chart;
    int zoomEvents = 0;
};

TEST_F(ChartTest, PartsAndLayout) {
    EXPECT_EQ(chart->TimeMode, TTimeMode::tmZeit);
    EXPECT_TRUE(chart->Curves.empty());
    EXPECT_EQ(chart->Raster->size(), QSize(600, 375));
    EXPECT_EQ(chart->XScale->size(), QSize(600, 25));
    EXPECT_EQ(chart->YScale->size(), QSize(30, 400));
    EXPECT_EQ(chart->XCaption->text(), "t");
    EXPECT_EQ(chart->UnitCaption->text(), "mAh");
    EXPECT_EQ(chart->UnitCaption->pos(), QPoint(3, 3));
    EXPECT_EQ(chart->UnitCaption->font().pixelSize(), chart->height() / 30 + 9);
    // The caption is aligned by its right edge, 5 pixels inside the grid, so a longer text grows
    // to the left.
    EXPECT_EQ(chart->XCaption->x() + chart->XCaption->width(), 600 - 5);
    EXPECT_FALSE(chart->PlayCursor->isVisibleTo(chart.get()));
    TKurve* curve = chart->AddCurve();
    EXPECT_EQ(curve->geometry(), chart->Raster->geometry());
    EXPECT_EQ(curve->CurveName, "Kurve");
    // The red part is the low byte: a curve left at this default comes out as qRgb(255, 0, 0) in
    // PagePainting.
    EXPECT_EQ(curve->Colour, 0x0000FFu);
}

TEST_F(ChartTest, SetRangeRules) {
    chart->AddCurve();
    chart->SetRange(0, 1, 0, 1);
    zoomEvents = 0;
    chart->SetRange(5, 5, 0, 1);  // zero x span: nothing changes, no event
    ExpectRange(0, 1, 0, 1);
    EXPECT_EQ(zoomEvents, 0);
    // Ends given in the wrong order are swapped on each axis separately, and the call still raises
    // a single event.
    chart->SetRange(10, 0, 1, -1);
    ExpectRange(0, 10, -1, 1);
    EXPECT_EQ(zoomEvents, 1);
    // A tiny span widens by |min / 10000| alike on the grid, the x scale and every curve.
    chart->SetRange(100, 100.001, 0, 1);
    // The new end is counted from the start of the range: 100 + 100 / 10000 = 100.01, not 100.001
    // + 0.01 = 100.011.
    EXPECT_DOUBLE_EQ(chart->Raster->XMax, 100.01);
    EXPECT_DOUBLE_EQ(chart->XScale->XMax, 100.01);
    EXPECT_DOUBLE_EQ(chart->Curves[0]->XMax, 100.01);
    // The limit cuts the requested top of 20 down to 10 and leaves the bottom alone.
    chart->YHighLimit = 10;
    chart->SetRange(0, 1, 0, 20);
    ExpectRange(0, 1, 0, 10);
    // Lifts the limit of 10 again. Otherwise the upper end of the next call would be cut to 10 and
    // the test would not reach the case of both ends being clamped.
    chart->YHighLimit = 1e20;
    zoomEvents = 0;
    chart->SetRange(0, 1, -1e30, 1e30);  // clamped to ±1e20, then its span is too wide
    ExpectRange(0, 1, 0, 10);
    EXPECT_EQ(zoomEvents, 0);
    chart->SetRange(0, 1, 0, 10);
    // Zooming moves each end by a quarter of the current span. Out: 0..10 gains 2.5 on both sides.
    // In: the span is now 15, so 3.75 goes from both sides and 1.25..8.75 is left. One step out
    // and one step in therefore do not cancel.
    chart->ZoomYOut();
    ExpectRange(0, 1, -2.5, 12.5);
    chart->ZoomYIn();
    ExpectRange(0, 1, 1.25, 8.75);
    chart->ZoomXOut();
    ExpectRange(-0.25, 1.25, 1.25, 8.75);
    // ExpectRange sees only the grid, so this makes sure that the y scale has followed the zoom
    // steps.
    EXPECT_DOUBLE_EQ(chart->YScale->YMin, 1.25);
}

TEST(ChartMath, MappingsAndSentinels) {
    EXPECT_EQ(RasterXToPix(0, 100, 101, 50), 50);
    // The two directions are not exact inverses: the value 50 is drawn at pixel 50, yet pixel 49
    // is the one that reads as 50. Expected values in the mouse tests are therefore taken from
    // XValue and YValue rather than computed by hand.
    EXPECT_DOUBLE_EQ(RasterXValue(0, 100, 101, 49), 50);
    // On this range one unit is one pixel, so 3e9 would be a pixel number beyond a 32-bit int. The
    // mapping returns a fixed sentinel instead of converting it.
    EXPECT_EQ(RasterXToPix(0, 100, 101, 3e9), kChartXSentinel);
    EXPECT_EQ(RasterYToPix(0, 100, 101, -3e9), kChartYSentinel);
    EXPECT_EQ(CurveXToPix(0, 100, 101, 3e9), kChartXSentinel);
    // Pixels count from the top, values from the bottom: 25 lies 75 rows below the top of a grid
    // with 101 rows.
    EXPECT_EQ(RasterYToPix(0, 100, 101, 25), 75);
    EXPECT_DOUBLE_EQ(RasterYValue(0, 100, 100, 50), 50);
    // The curve maps the same value one pixel further left than the grid does, which gives 50 for
    // these arguments. The two functions cannot replace each other.
    EXPECT_EQ(CurveXToPix(0, 100, 101, 50), 49);
    EXPECT_EQ(RasterXToPix(0, 4, 5, 1.5), 1);  // R(2.5) - 1: halves go to even
    EXPECT_EQ(PageRound(2.5), 2);
    EXPECT_EQ(PageRound(3e9), kPageSentinel);
}

// The steps depend on the time mode, the range and the width in pixels. In time mode 600 units on
// 600 pixels give a grid line every 30 and a label at every second line, every 60.
TEST(ChartMath, GridAndLabelSteps) {
    const struct {
        TTimeMode mode;
        double xMin, xMax;
        int w;
        double grid, labels;
    } rows[] = {
        {TTimeMode::tmNone, 0, 10, 500, 1, 1},
        {TTimeMode::tmZeit, 0, 600, 600, 30, 60},
        {TTimeMode::tmZeit, 0, 0.5, 500, 0.1, 0.1},  // the sub-second branch: no time table
    };
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(GridXStep(r.mode, r.xMin, r.xMax, r.w), r.grid) << r.xMax;
        EXPECT_DOUBLE_EQ(XScaleStep(r.mode, r.xMin, r.xMax, r.w), r.labels) << r.xMax;
    }
    // 50 pixels apart on the 0..10 grid.
    const double step = GridXStep(TTimeMode::tmNone, 0, 10, 500);
    EXPECT_EQ(RasterXToPix(0, 10, 500, step) - RasterXToPix(0, 10, 500, 0), 50);
    EXPECT_DOUBLE_EQ(GridYStep(0, 10, 375), 1);
    // The first multiple is searched upwards, into the range: -1.0 is taken for a start of -1.2,
    // because -1.5 would lie before it.
    EXPECT_DOUBLE_EQ(FirstMultiple(-1.2, 0.5), -1.0);
}

// Ranges can come from any data, so a walk over the steps must end for every input and must not
// return more values than there are pixels. The rows cover ordinary ranges, huge ones and unusable
// arguments.
TEST(ChartMath, StepWalksAreBounded) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double first, last, step;
        bool inclusive;
        int maxCount;
        std::vector<double> values;  // checked when not empty
        std::size_t atLeast;
    } rows[] = {
        {"plain, up to the end", 0, 10, 2.5, true, 100, {0, 2.5, 5, 7.5, 10}, 5},
        {"plain, below the end", 0, 10, 2.5, false, 100, {0, 2.5, 5, 7.5}, 4},
        // More steps than pixels: every k-th multiple, still over the whole range.
        {"thinned", 0, 1000, 1, true, 100, {}, 91},
        {"a recorder's time step at 1e25", 1e25, 1.0001e25, 1.728e8, true, 500, {}, 499},
        {"a second's step at 1e13", 1e13, 1.1e13, 1, true, 600, {}, 599},
        // Far from zero a step is lost in the rounding: one value, then the walk ends.
        {"step lost at 1e25", 1e25, std::nextafter(1e25, inf), 1, true, std::numeric_limits<int>::max(), {1e25}, 1},
        {"no step", 0, 10, 0, true, 100, {}, 0},
        {"negative step", 0, 10, -1, true, 100, {}, 0},
        {"infinite end", 0, inf, 1, true, 100, {}, 0},
        {"not a number", nan, 10, 1, true, 100, {}, 0},
        {"no pixels", 0, 10, 1, true, 0, {}, 0},
    };
    for (const auto& r : rows) {
        // Near 1e25 neighbouring doubles are 2^31, about 2.1e9, apart. Adding a step of 1.728e8
        // there changes nothing, so a walk by the bare step would stand still. The row still asks
        // for 499 values, which only an enlarged step can deliver.
        const std::vector<double> v = StepValues(r.first, r.last, r.step, r.inclusive, r.maxCount);
        EXPECT_GE(v.size(), r.atLeast) << r.name;
        // Without the maximum a negative count would turn into a huge unsigned number and the
        // check would pass for any size.
        EXPECT_LE(v.size(), static_cast<std::size_t>(std::max(0, r.maxCount))) << r.name;
        if (!r.values.empty()) {
            EXPECT_EQ(v, r.values) << r.name;
        }
        if (!v.empty()) {
            EXPECT_LE(v.back(), r.last) << r.name;
        }
    }
    const std::vector<double> thinned = StepValues(0, 1000, 1, true, 100);
    EXPECT_EQ(thinned.front(), 0);
    // Taking every 10th value would give 101 of them, one more than allowed. Every 11th gives 0,
    // 11, ... 990, which is 91 values.
    EXPECT_EQ(thinned[1], 11);  // every 11th: 1001 values in fewer than 100
    EXPECT_GE(thinned.back(), 980);
    // The y scale's snap: a value next to zero is zero, and the walk goes on from there.
    const std::vector<double> snapped = StepValues(-0.3, 0.25, 0.1, true, 100, 1e-6);
    // Has to stop the test on failure, since the lines below index up to the sixth value. The walk
    // is -0.3, -0.2, -0.1, 0, 0.1, 0.2; the next value, 0.3, is past the end of 0.25.
    ASSERT_EQ(snapped.size(), 6u);
    EXPECT_EQ(snapped[3], 0.0);  // -0.3 + 3 * 0.1 is 2.8e-17
    // Compared exactly on purpose: after the snap the walk counts from a true zero, so the
    // rounding error collected since -0.3 is gone.
    EXPECT_EQ(snapped[4], 0.1);
    EXPECT_EQ(snapped[5], 0.2);
}

TEST(ChartMath, ReadoutAndNoteTexts) {
    test::ScopedLanguage german(0);
    // The form depends on the range shown: over a span of 50 the time is a plain number, over 120
    // it is written as a duration. Without a time mode the prefix changes from t to x.
    EXPECT_EQ(ReadoutXText(TTimeMode::tmZeit, 0, 50, 12.5, 0), "t = " + ChartNumber(12.5, 4, 4));
    EXPECT_EQ(ReadoutXText(TTimeMode::tmZeit, 0, 120, 75, 0), "t = " + DurationToText(75));
    EXPECT_EQ(ReadoutXText(TTimeMode::tmNone, 0, 120, 75, 0), "x = 75");
    EXPECT_EQ(ReadoutXText(TTimeMode::tmUhrzeit, 0, 120, 75, 46000.5), "t = " + TimeOfDayToText(true, 75, 46000.5));
    EXPECT_EQ(ReadoutYText(-0.5), "y = " + ChartNumber(-0.5, 4, 4));
    EXPECT_EQ(NoteText(TTimeMode::tmNone, 0, 10, 2, 3, 0), "x=2 ; y=3");
    EXPECT_EQ(NoteText(TTimeMode::tmZeit, 0, 100, 70, 3, 0), DurationToText(70) + " ; y=3");
    EXPECT_EQ(XLabelText(TTimeMode::tmNone, 0, 10, 2, 0), "2");
    // Beyond every calendar a time reads as the number of seconds.
    for (TTimeMode mode : {TTimeMode::tmZeit, TTimeMode::tmUhrzeit}) {
        // Labels are formatted with 2 as the last argument, read-outs and notes with 4. A note
        // puts x= before the plain number, while a duration stands there without a prefix.
        EXPECT_EQ(XLabelText(mode, 1e25, 1.0001e25, 1e25, 0), ChartNumber(1e25, 4, 2));
        EXPECT_EQ(ReadoutXText(mode, 1e25, 1.0001e25, 1e25, 0), "t = " + ChartNumber(1e25, 4, 4));
        EXPECT_EQ(NoteText(mode, 1e25, 1.0001e25, 1e25, 3, 0), "x=" + ChartNumber(1e25, 4, 4) + " ; y=3");
    }
}

// Steps added up from -1 can miss zero by a rounding error, and the label would then show a tiny
// number with an exponent. No label value may be close to zero without being zero, and one must be
// zero.
TEST_F(ChartTest, ZeroLabelReadsZero) {
    chart->SetRange(0, 10, -1, 1);
    bool zero = false;
    for (const double v : chart->YScale->LabelValues()) {
        if (v == 0) zero = true;
        EXPECT_FALSE(v != 0 && std::fabs(v) < 1e-10) << v;
    }
    EXPECT_TRUE(zero);
    EXPECT_EQ(ChartNumber(0, 4, 4), "0");
}

TEST_F(ChartTest, RubberBandZoomsOnce) {
    chart->SetRange(0, 600, 0, 375);
    zoomEvents = 0;
    TRaster* grid = chart->Raster;
    // Read before the mouse is pressed, because the zoom changes the mapping and the same pixels
    // mean other values afterwards. The lower limit comes from pixel 40 and the upper one from
    // pixel 10, as rows count downwards.
    const double x0 = grid->XValue(10), x1 = grid->XValue(60), y0 = grid->YValue(40), y1 = grid->YValue(10);
    Mouse(grid, QEvent::MouseButtonPress, QPoint(10, 10));
    ASSERT_NE(grid->Selector(), nullptr);
    Mouse(grid, QEvent::MouseMove, QPoint(60, 40));
    // The selector exists from the press on but becomes active only with a movement. That is how
    // the click further down ends without zooming to an empty rectangle.
    EXPECT_TRUE(grid->Selector()->Active);
    Mouse(grid, QEvent::MouseButtonRelease, QPoint(60, 40));
    EXPECT_EQ(grid->Selector(), nullptr);
    ExpectRange(x0, x1, y0, y1);
    EXPECT_EQ(zoomEvents, 1);
    // A click without movement changes nothing.
    Mouse(grid, QEvent::MouseButtonPress, QPoint(30, 30));
    Mouse(grid, QEvent::MouseButtonRelease, QPoint(30, 30));
    ExpectRange(x0, x1, y0, y1);
    EXPECT_EQ(zoomEvents, 1);
    // Locked: no rubber band.
    chart->SetLocked(true);
    Mouse(grid, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_EQ(grid->Selector(), nullptr);
}

TEST_F(ChartTest, ScaleDragging) {
    // One pixel is worth one unit on both axes, so the dragged distances can be read directly in
    // the expected ranges.
    chart->SetRange(0, 600, 0, 375);
    // The y scale dragged down by 10 pixels: the range moves by 10 pixels' worth.
    Drag(chart->YScale, QPoint(10, 100), QPoint(10, 110));
    ExpectRange(0, 600, 10, 385);
    // With Shift the ends move apart instead of together: 10 pixels down take 10 from the lower
    // end and add 10 to the upper one, so 10..385 becomes 0..395.
    Drag(chart->YScale, QPoint(10, 100), QPoint(10, 110), Qt::ShiftModifier);
    ExpectRange(0, 600, 0, 395);
    // The x scale: dragging right shows earlier x; ignored while locked.
    Drag(chart->XScale, QPoint(100, 5), QPoint(130, 5));
    ExpectRange(-30, 570, 0, 395);
    chart->SetLocked(true);
    Drag(chart->XScale, QPoint(100, 5), QPoint(200, 5));
    ExpectRange(-30, 570, 0, 395);
    // Locked with AutoZoom also blocks the y scale.
    chart->AutoZoom = true;
    Drag(chart->YScale, QPoint(10, 100), QPoint(10, 150));
    ExpectRange(-30, 570, 0, 395);
    // Both are switched off again because a locked chart ignores drags on the x scale, and the
    // stretching below would then prove nothing.
    chart->SetLocked(false);
    chart->AutoZoom = false;
    // Stretching is refused when the span per pixel would leave 1e-6 .. 1e6.
    chart->SetRange(0, 600 * 1.5e-6, 0, 1);
    Drag(chart->XScale, QPoint(100, 5), QPoint(220, 5), Qt::ShiftModifier);  // 0.9e-6 per pixel
    EXPECT_DOUBLE_EQ(chart->Raster->XMax, 600 * 1.5e-6);
    Drag(chart->XScale, QPoint(200, 5), QPoint(100, 5), Qt::ShiftModifier);  // 2e-6 per pixel
    EXPECT_GT(chart->Raster->XMax, 600 * 1.5e-6);
}

TEST_F(ChartTest, ReadoutUnderTheMouse) {
    chart->SetRange(0, 50, 0, 10);
    int readouts = 0;
    chart->Raster->OnReadout = [&] { ++readouts; };
    // Hovering without a button updates the read-out. The span of 50 keeps the time in its plain
    // number form, which the expected text relies on.
    Mouse(chart->Raster, QEvent::MouseMove, QPoint(299, 100), Qt::NoButton);
    EXPECT_EQ(readouts, 1);
    EXPECT_EQ(chart->Raster->XText, "t = " + ChartNumber(chart->Raster->XValue(299), 4, 4));
    EXPECT_EQ(chart->Raster->YText, "y = " + ChartNumber(chart->Raster->YValue(100), 4, 4));
    chart->SetLocked(true);
    Mouse(chart->Raster, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(readouts, 1);
}

class NoteTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        // Without a time mode the note texts have the simple form "x=... ; y=...".
        chart->SetTimeMode(TTimeMode::tmNone);
        chart->SetRange(0, 600, 0, 375);
        chart->show();
    }
    // The hooks are static and would otherwise stay in place for later tests. ChartTest has no
    // TearDown; should it get one, it must be called from here.
    void TearDown() override {
        TKommentarDlg::Runner = nullptr;
        TKommentarDlg::FontChooser = nullptr;
    }
};

TEST_F(NoteTest, DoubleClickAddsANoteUnlessLocked) {
    TRaster* grid = chart->Raster;
    Mouse(grid, QEvent::MouseButtonDblClick, QPoint(100, 200));
    ASSERT_EQ(grid->Comments.size(), 1u);
    TKommentar* note = grid->Comments[0];
    EXPECT_EQ(ToCp1252(note->text()), NoteText(TTimeMode::tmNone, 0, 600, grid->XValue(100), grid->YValue(200), 0));
    EXPECT_DOUBLE_EQ(note->PointX, grid->XValue(100));
    EXPECT_DOUBLE_EQ(note->PointY, grid->YValue(200));
    // The label starts 10 pixels to the right of and below the commented point. Both positions are
    // kept as data values, not as pixels.
    EXPECT_DOUBLE_EQ(note->LabelX, grid->XValue(110));
    EXPECT_DOUBLE_EQ(note->LabelY, grid->YValue(210));
    // The note is positioned in the coordinates of the grid's parent, so the grid's own position
    // is added here and subtracted again when pixels are turned back into values below.
    EXPECT_EQ(note->pos(), grid->pos() + QPoint(grid->XToPix(note->LabelX), grid->YToPix(note->LabelY)));
    chart->SetLocked(true);
    Mouse(grid, QEvent::MouseButtonDblClick, QPoint(300, 200));
    EXPECT_EQ(grid->Comments.size(), 1u);
    chart->SetLocked(false);
    // Dragging the label and releasing stores the new position in data units.
    const QPoint start = note->pos();
    Mouse(note, QEvent::MouseButtonPress, QPoint(2, 2));
    Mouse(note, QEvent::MouseMove, QPoint(42, 22), Qt::LeftButton);
    // The note has already moved under the mouse, yet the release carries the same local position
    // as the move. It may only store the position; moving again would shift the note by a further
    // 40 and 20 pixels.
    Mouse(note, QEvent::MouseButtonRelease, QPoint(42, 22));
    EXPECT_EQ(note->pos(), start + QPoint(40, 20));
    EXPECT_DOUBLE_EQ(note->LabelX, grid->XValue(note->x() - grid->x()));
    EXPECT_DOUBLE_EQ(note->LabelY, grid->YValue(note->y() - grid->y()));
    // The label follows its data position when the range changes.
    chart->SetRange(-600, 600, 0, 375);
    EXPECT_EQ(note->x(), grid->XToPix(note->LabelX) + grid->x());
}

TEST_F(NoteTest, DialogResults) {
    TRaster* grid = chart->Raster;
    TKommentar* note = grid->AddComment(100, 100);
    // Stands in for the font dialog, as Runner does for the modal run of the note dialog. Runner's
    // return value is the button pressed: 1 for OK, 2 for Cancel, kDelete for deleting.
    TKommentarDlg::FontChooser = [](const QFont& font) {
        QFont bigger = font;
        bigger.setPixelSize(20);
        return bigger;
    };
    // Cancel after a font change keeps the font.
    TKommentarDlg::Runner = [](TKommentarDlg& d) {
        d.FontBtnClick();
        d.KommentarEdit->setText("changed");
        return 2;
    };
    const QString text = note->text();
    Mouse(note, QEvent::MouseButtonDblClick, QPoint(2, 2));
    EXPECT_EQ(note->text(), text);
    // The font is the exception to Cancel: the text typed in the same run is dropped, the chosen
    // font stays.
    EXPECT_EQ(note->font().pixelSize(), 20);
    // OK takes text and point.
    TKommentarDlg::Runner = [](TKommentarDlg& d) {
        d.xEdit->setText("12.5");
        d.yEdit->setText("-3");
        d.KommentarEdit->setText("peak");
        return 1;
    };
    Mouse(note, QEvent::MouseButtonDblClick, QPoint(2, 2));
    EXPECT_EQ(note->text(), "peak");
    EXPECT_DOUBLE_EQ(note->PointX, 12.5);
    EXPECT_DOUBLE_EQ(note->PointY, -3);
    // Delete: the note goes on the next tick of the 50 ms timer.
    TKommentarDlg::Runner = [](TKommentarDlg&) { return TKommentarDlg::kDelete; };
    Mouse(note, QEvent::MouseButtonDblClick, QPoint(2, 2));
    // Deleting only marks the note and starts the timer, so the note still exists while its own
    // double-click is being handled. The test calls the tick itself instead of waiting for it.
    EXPECT_TRUE(note->Deleted);
    EXPECT_TRUE(grid->DeleteTimerActive());
    EXPECT_EQ(grid->Comments.size(), 1u);
    grid->DeleteTimerTick();
    EXPECT_TRUE(grid->Comments.empty());
    EXPECT_FALSE(grid->DeleteTimerActive());
}

TEST(KommentarDialog, TextsInTheThreeLanguages) {
    const struct {
        int language;
        const char* title;
        const char* group;
        const char* deleteButton;
        const char* x;
        const char* text;
        const char* font;
        const char* cancel;
    } cases[] = {
        {0, "Beschriftung bearbeiten", "kommentierter Punkt", "   Beschriftung &l\xF6schen", "x-Wert:", "Text:",
         "Schri&ftart...", "&Abbrechen"},
        {1, "Edit inscription", "Point", "      Delete inscription", "x-value:", "Text:", "&Font...", "&Cancel"},
        {2, "Editer inscription", "Point", "      Effacer inscription", "Valeur x:", "Texte:", "&Fonte...",
         "&Annuler"},
        {7, "Beschriftung bearbeiten", "kommentierter Punkt", "   Beschriftung &l\xF6schen", "x-Wert:", "Text:",
         "Schri&ftart...", "&Abbrechen"},
    };
    for (const auto& c : cases) {
        // Must be set before the dialog is created, because the expected texts are there right
        // after construction. The unknown language 7 falls back to the German ones.
        test::ScopedLanguage language(c.language);
        TKommentarDlg dialog;
        // The expected strings are Windows-1252 bytes (\xF6 is o with an umlaut), so the Qt text
        // is converted before comparing.
        EXPECT_EQ(ToCp1252(dialog.windowTitle()), c.title) << c.language;
        EXPECT_EQ(ToCp1252(dialog.GroupBox1->title()), c.group) << c.language;
        EXPECT_EQ(ToCp1252(dialog.BitBtn1->text()), c.deleteButton) << c.language;
        EXPECT_EQ(ToCp1252(dialog.Label2->text()), c.x) << c.language;
        EXPECT_EQ(ToCp1252(dialog.Label4->text()), c.text) << c.language;
        EXPECT_EQ(ToCp1252(dialog.FontBtn->text()), c.font) << c.language;
        EXPECT_EQ(ToCp1252(dialog.Button2->text()), c.cancel) << c.language;
        EXPECT_EQ(dialog.Button1->text(), "&OK") << c.language;
    }
}

TEST(KommentarDialog, EnglishTextsDefaultTextAndBadNumbers) {
    test::ScopedLanguage english(1);
    TKommentarDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(315, 191));
    EXPECT_EQ(dialog.windowTitle(), "Edit inscription");
    EXPECT_EQ(dialog.Label2->text(), "x-value:");
    EXPECT_EQ(dialog.FontBtn->text(), "&Font...");
    EXPECT_EQ(dialog.Button2->text(), "&Cancel");
    EXPECT_EQ(dialog.defaultBtn->text(), "Default inscription");
    dialog.XValue = 2.5;
    dialog.YValue = -1;
    // Brings XValue and YValue into the edit fields, from which the default text is then built.
    dialog.FormShow();
    dialog.defaultBtnClick();
    EXPECT_EQ(ToCp1252(dialog.KommentarEdit->text()), "x=" + ChartNumber(2.5, 4, 4) + " ; y=-1");
    std::string reported;
    SetApplicationExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            reported = error.what();
        }
    });
    dialog.xEdit->setText("abc");
    // Clicked through the button instead of calling the handler directly, so that the failed
    // conversion ends in the application's exception handler and not in the test. The message is
    // German even with English chosen, and XValue keeps its last good number.
    dialog.defaultBtn->click();
    EXPECT_EQ(reported, "'abc' ist kein g\xFCltiger Gleitkommawert");
    EXPECT_EQ(dialog.XValue, 2.5);
    reported.clear();
    TKommentarDlg::Runner = [](TKommentarDlg& d) {
        d.xEdit->setText("abc");
        return 1;
    };
    // The runner answers OK, but the unreadable number turns the result into Cancel, so a caller
    // needs to check only the result.
    EXPECT_EQ(dialog.Execute(), 2);  // the conversion fails: nothing is applied
    TKommentarDlg::Runner = nullptr;
    EXPECT_FALSE(reported.empty());
    // The handler refers to the local string above and has to be removed before that string goes
    // out of scope.
    SetApplicationExceptionHandler({});
    test::ScopedLanguage german(0);
    TKommentarDlg germanDialog;
    EXPECT_EQ(germanDialog.defaultBtn->text(), "&Standardtext");
}

TEST_F(ChartTest, SoftScrollingRepaintsOnlyTheNewColumns) {
    chart->SetRange(0, 600, 0, 10);
    TKurve* curve = chart->AddCurve();
    curve->Points = {{0, 1}, {100, 5}, {590, 2}};
    chart->show();
    // Gets the first full painting done, so that the region recorded afterwards comes from the
    // scrolling alone.
    QApplication::processEvents();
    chart->Raster->LastPaintRegion = QRegion();
    // The range moves by 5 units, which is 5 pixels here, and ScrollBy shifts the picture by the
    // same amount. The two must agree, or the kept pixels would no longer fit the scale.
    chart->SetRange(5, 605, 0, 10);
    chart->ScrollBy(5);
    QApplication::processEvents();
    // The new columns with the thin pen's reach left of the last point before the move, the left
    // border column with that reach; nothing in between.
    const QRegion painted = chart->Raster->LastPaintRegion;
    const int h = chart->Raster->height();
    // With a width of 600 this covers columns 591 to 599; column 590 is the first that must stay
    // untouched.
    EXPECT_TRUE(painted.contains(QRect(600 - 5 - 2 - 2, 0, 5 + 2 + 2, h)));
    EXPECT_FALSE(painted.intersects(QRect(600 - 5 - 2 - 3, 0, 1, h)));
    EXPECT_TRUE(painted.contains(QRect(0, 0, 1 + 2, h)));
    const QRect caption = chart->UnitCaption->geometry();
    // One row at half height, from right of the unit caption to column 590. The caption stays in
    // place while the plot scrolls beneath it, so its surroundings are left out of the check.
    EXPECT_FALSE(painted.intersects(QRect(QPoint(caption.right() + 1, h / 2), QPoint(600 - 5 - 2 - 3, h / 2))));
    // Without soft scrolling the whole plot is painted.
    chart->SoftScroll = false;
    chart->ScrollBy(5);
    QApplication::processEvents();
    EXPECT_EQ(chart->Raster->LastPaintRegion.boundingRect(), chart->Raster->rect());
}

TEST_F(ChartTest, OnePointCurvePaintsNothing) {
    chart->SetRange(0, 10, 0, 10);
    TKurve* curve = chart->AddCurve();
    curve->Points = {{5, 5}};
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage blank = image;
    {
        // The block ends the painter before the images are compared. A single point has no line to
        // draw, neither on the screen nor on the page.
        QPainter painter(&image);
        curve->PaintScreen(painter);
        curve->PaintToPage(painter, 0, 0, false, 1.0);
    }
    EXPECT_EQ(image, blank);
}

// A count of pixels of a colour in the image.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Counts exact matches only; pixels blended at the edge of a line are not included.
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

TEST_F(ChartTest, PagePainting) {
    chart->SetTimeMode(TTimeMode::tmNone);
    chart->SetRange(0, 10, 0, 10);
    TKurve* curve = chart->AddCurve();
    curve->Points = {{1, 1}, {9, 9}};
    chart->Headline = "Headline";
    chart->CommentLines = {"first comment line"};
    TKommentar* inside = chart->Raster->AddComment(300, 200);
    TKommentar* outside = chart->Raster->AddComment(100, 100);
    outside->PointX = 50;  // beyond the range: left out with its connector
    const QSize page(1400, 1200);
    // The offset is in chart pixels and is scaled to the page with everything else, as the
    // calculation of gridTop below shows.
    chart->PrintOffset = QPoint(0, 60);  // room for the headline
    QImage colour(page, QImage::Format_RGB32);
    colour.fill(Qt::white);
    {
        QPainter painter(&colour);
        chart->PaintToCanvas(painter, TChartCanvasKind::Printer, page, false, false);
    }
    EXPECT_GT(Count(colour, qRgb(255, 0, 0)), 100);  // the red curve
    // The headline lies above the grid, the comment line below it.
    const double s = double(page.width()) / chart->width();
    const int gridTop = PageRound((chart->PlotPanel->y() + 60 + 2) * s);
    const int gridBottom = PageRound((chart->PlotPanel->y() + 60 + 2 + chart->Raster->height()) * s);
    bool above = false, below = false;
    // Stops 2 pixels short of the grid so that its border is not taken for the headline. The scan
    // below the grid likewise skips 25 scaled pixels, the height of the x scale, so that axis
    // labels do not pass for the comment line.
    for (int y = 0; y < gridTop - 2; ++y) {
        for (int x = 0; x < page.width() && !above; ++x) above = colour.pixel(x, y) == qRgb(0, 0, 0);
    }
    for (int y = gridBottom + PageRound(25 * s); y < page.height(); ++y) {
        for (int x = 0; x < page.width() && !below; ++x) below = colour.pixel(x, y) == qRgb(0, 0, 0);
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
    // Black and white: no colour at all.
    QImage bw(page, QImage::Format_RGB32);
    bw.fill(Qt::white);
    {
        QPainter painter(&bw);
        chart->PaintToCanvas(painter, TChartCanvasKind::Printer, page, true, true);
    }
    bool coloured = false;
    for (int y = 0; y < bw.height() && !coloured; ++y) {
        for (int x = 0; x < bw.width() && !coloured; ++x) {
            const QRgb p = bw.pixel(x, y);
            coloured = qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    }
    EXPECT_FALSE(coloured);
    // The note outside the range is absent: painting without it gives the same page.
    inside->PointX = 50;
    QImage without(page, QImage::Format_RGB32);
    without.fill(Qt::white);
    {
        QPainter painter(&without);
        chart->PaintToCanvas(painter, TChartCanvasKind::Printer, page, false, false);
    }
    EXPECT_NE(without, colour);
    chart->Raster->Comments.clear();
    QImage none(page, QImage::Format_RGB32);
    none.fill(Qt::white);
    {
        QPainter painter(&none);
        chart->PaintToCanvas(painter, TChartCanvasKind::Printer, page, false, false);
    }
    EXPECT_EQ(none, without);
    // The clipboard picture is the chart at scale 1.
    EXPECT_EQ(chart->ClipboardPicture().size(), chart->size());
}

TEST_F(ChartTest, PreviewCentresWhatThePrintPlaces) {
    QImage preview(800, 600, QImage::Format_RGB32);
    {
        QPainter painter(&preview);
        chart->PaintToCanvas(painter, TChartCanvasKind::Preview, preview.size(), false, false);
    }
    const double s = 800.0 / chart->width();
    // Half the page in chart pixels minus half of the plot with its y scale. 400 / s is half the
    // chart's width, so with 600 + 30 pixels in the middle the result is just the frame width.
    const int q = PageRound(800 / 2 / s - (chart->PlotPanel->width() + chart->YScale->width()) / 2.0);
    const int p = PageRound(600 / 2 / s - chart->PlotPanel->height() / 2.0);
    EXPECT_EQ(chart->PrintOffset, QPoint(q, p));
    // The same offset in preview pixels, scaled from the already rounded values, so the print and
    // the preview place the chart alike.
    EXPECT_EQ(chart->PreviewOffset, QPoint(PageRound(q * s), PageRound(p * s)));
}

}  // namespace
}  // namespace nemrix

namespace nemrix {
namespace {

TEST_F(ChartTest, PrintPageAndPreviewHandlers) {
    // The slider works logarithmically and downwards: 0, 100 and 200 give the scales 10, 1 and
    // 0.1. The last call returns to 1, the scale at which the page below is printed.
    chart->PreviewZoomChanged(0);
    EXPECT_DOUBLE_EQ(chart->PrintScale, 10);
    chart->PreviewZoomChanged(200);
    EXPECT_DOUBLE_EQ(chart->PrintScale, 0.1);
    chart->PreviewZoomChanged(100);
    EXPECT_DOUBLE_EQ(chart->PrintScale, 1);
    chart->PreviewTextChanged("Run 7", {"line 1", "line 2"});
    EXPECT_EQ(chart->Headline, "Run 7");
    EXPECT_EQ(chart->CommentLines.size(), 2u);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("plot.pdf"));
    chart->SetRange(0, 10, 0, 10);
    chart->AddCurve()->Points = {{1, 1}, {9, 9}};
    chart->PrintPage(&printer);
    EXPECT_EQ(printer.docName(), "Plot");
    // Can be read at once: PrintPage has finished the document by the time it returns.
    QFile pdf(dir.filePath("plot.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
}

// The chart through the print preview: its handlers paint the dialog's paper, the settings come
// back unless cancelled, and "Drucken" prints one page titled "Plot" on the stored printer.
TEST_F(ChartTest, PrintThroughThePreview) {
    QTemporaryDir dir;
    TPdfPrinterService service(dir.path(), {"Laser", "Ink"});
    SetPrinterService(&service);
    chart->SetRange(0, 10, 0, 10);
    chart->PrinterIndex = 1;
    chart->PrintBackground = true;
    // Builds a user who makes the same changes each time and leaves the dialog with the given
    // result, so the two runs differ only in what the chart does with that result.
    const auto user = [](int result) {
        return [result](TPreviewDlg& dialog) {
            EXPECT_FALSE(dialog.CB_SW->isHidden());
            EXPECT_TRUE(dialog.cb_Hintergrund->isChecked());
            dialog.pvPaintBox->setGeometry(0, 0, 400, 300);
            dialog.ZoomScroller->setValue(0);
            dialog.TextDlg->SetHeadline("Lauf");
            // Centring is switched off together with setting an offset, since centred painting
            // works out the offset itself.
            dialog.CB_Mitte->setChecked(false);
            dialog.Offset = QPoint(12, 34);
            QImage blank(400, 300, QImage::Format_RGB32);
            blank.fill(Qt::white);
            EXPECT_NE(dialog.RenderPaintBox(), blank);  // the chart painted the paper
            return result;
        };
    };
    PreviewExecHook() = user(2);
    EXPECT_EQ(chart->Print(), 2);
    // The dialog's handlers change the chart while the preview is open, so Cancel has to bring
    // back the earlier zoom, scale, centring, offset and headline.
    EXPECT_EQ(chart->PreviewZoom, 100);
    EXPECT_DOUBLE_EQ(chart->PrintScale, 1);
    EXPECT_TRUE(chart->PrintCentred);
    EXPECT_EQ(chart->PreviewOffset, QPoint(0, 0));
    EXPECT_EQ(chart->Headline, "");

    PreviewExecHook() = user(6);
    EXPECT_EQ(chart->Print(), 6);
    PreviewExecHook() = nullptr;
    // The service is a local object, so it is unregistered before the assertions that can leave
    // the test early.
    SetPrinterService(nullptr);
    EXPECT_EQ(chart->PreviewZoom, 0);
    EXPECT_DOUBLE_EQ(chart->PrintScale, 10);
    EXPECT_FALSE(chart->PrintCentred);
    EXPECT_EQ(chart->PreviewOffset, QPoint(12, 34));
    EXPECT_EQ(chart->Headline, "Lauf");
    EXPECT_EQ(chart->PrinterIndex, 1);
    // The preview's printer and the print job's, both the stored one.
    EXPECT_EQ(service.Selected, (QStringList{"Ink", "Ink", "Ink"}));
    EXPECT_EQ(service.Titles.back(), QStringLiteral("Plot"));
    QFile pdf(service.Files.back());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

}  // namespace
}  // namespace nemrix
