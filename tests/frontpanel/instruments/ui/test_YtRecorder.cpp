// The Y(t) recorder element offscreen: the point limit, the view after recording, paging and
// zooming, the display selection, recorder files through the element, the stream record, the
// settings keys, the property dialog, hotkeys, the popup menu and the web output.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "common/Watchdog.h"
#include "core/stream/Codepage.h"
#include "core/board/DesignBlock.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "platform/Clock.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using elemtest::FindRow;
using elemtest::ScopedPresenter;

// Sets up one recorder element for the tests of this fixture, shown offscreen with a fake clock
// and a fake tick source in place of the platform's, so no recording depends on real time. SetUp
// fixes the geometry and the 100 ms time base and counts the stop, record and play notifications.
// The tests then drive the element through its own calls, its hotkeys, buttons or streams, and
// read the result from the grid's range, the stored points and these counters.
class YtRecorderTest : public ::testing::Test {
protected:
    // The counters hang on the element only after the time base is applied, so a test starts with
    // stops, records and plays at 0. A test that needs the order of the notifications replaces
    // these handlers by its own.
    void SetUp() override {
        element = std::make_unique<TFPGraf>();
        // A grid of 400 x 200 pixels: the chart is the element less its 1-pixel bevel and the
        // tool bar; the y scale takes 30 pixels.
        element->setMinimumSize(0, 0);
        // The width comes to 432, which is less than the 453 of a fresh element's minimum size.
        // Without lifting the minimum first, Qt would widen the element to 453 and the grid would
        // no longer be 400 pixels wide, a width the pixel and sample counts below rely on.
        element->resize(400 + 30 + 2, 200 + 25 + TYT_Control::kHeight + 2);
        element->show();  // offscreen
        element->TimebaseIndex = 6;  // "100 ms"
        // Assigning TimebaseIndex only stores the number. This call carries it to the combo box
        // and the sample interval, so the two steps belong together wherever a test changes the
        // time base.
        element->SetTimebaseIndex();
        element->OnStop = [this] { ++stops; };
        element->OnRecord = [this] { ++records; };
        element->OnPlay = [this] { ++plays; };
    }

    // The raster holds the visible x and y range, so nearly every check of zooming, paging and
    // scrolling reads it here.
    TRaster& Grid() { return *element->Chart->Raster; }
    // The interval of table entry 6 is not exactly 0.1: the recorder file test finds it written as
    // 1.00000000000023E-0001. Expected times are therefore computed from this value, and
    // comparisons with round numbers allow 1e-9.
    double Tenth() const { return static_cast<double>(YtTimebaseSeconds(6)); }
    // Times always start at 0 and go up in steps of one interval, so count samples end at (count -
    // 1) intervals: 20 samples end at 19 intervals. Recording twice on one channel without Clear
    // puts earlier times behind later ones.
    void Record(int channel, int count, double value) {
        for (int k = 0; k < count; ++k) element->AddPoint(channel, Tenth() * k, value);
    }

    // Language 0 is German. The scope is a member and so exists before SetUp builds the element,
    // whose hint, button and menu texts the tests compare in German.
    test::ScopedLanguage german{0};
    // The order of these members matters. The tick source keeps a pointer to the clock, and
    // members are destroyed in reverse, so the element goes first, then the tick source, and the
    // clock last.
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    FakeTickSource ticks{&clock};
    ScopedTickSource scopedTicks{ticks};
    std::unique_ptr<TFPGraf> element;
    int stops = 0, records = 0, plays = 0;
};

TEST_F(YtRecorderTest, SetUpAsTheRecorderNeeds) {
    EXPECT_EQ(Grid().width(), 400);
    EXPECT_EQ(Grid().height(), 200);
    EXPECT_EQ(element->Hint, "Y(t)-Schreiber");
    EXPECT_EQ(element->Controls->TB_Combo->count(), 20);
    // A fresh element shows the real defaults, time base 0 and the minimum size, which SetUp has
    // changed on the fixture's element.
    TFPGraf fresh;
    EXPECT_EQ(fresh.TimebaseIndex, 0);
    EXPECT_EQ(fresh.Controls->TB_Combo->currentText(), "1 ms");
    EXPECT_EQ(element->Chart->Curves.size(), 4u);
    EXPECT_EQ(element->Chart->Curves[1]->Colour, 0xFF0000u);
    EXPECT_EQ(element->Chart->PrintScale, 0.5);
    EXPECT_EQ(element->Chart->PreviewZoom, 120);
    EXPECT_EQ(element->Chart->UnitCaption->text(), "mV");
    EXPECT_DOUBLE_EQ(Grid().YMin, -10);
    EXPECT_DOUBLE_EQ(Grid().YMax, 10);
    EXPECT_EQ(element->HotkeyActions.size(), 14u);
    EXPECT_EQ(element->HotkeyActions[13], "= TB-");
    EXPECT_EQ(element->Hotkeys.size(), 10u);
    EXPECT_EQ(element->Timer->Interval(), 10u);
    EXPECT_FALSE(element->Timer->UseThread());
    EXPECT_EQ(fresh.minimumSize(), QSize(453, 90));
    EXPECT_EQ(element->Controls->SB_Start->toolTip(), "Aufnahme");
    // The tool tips are set by ApplyHints in the language current at that moment, hence the call
    // after each change. The English scope is nested in the French one; at the end of the test
    // they unwind in reverse order back to German.
    test::ScopedLanguage french(2);
    element->ApplyHints();
    EXPECT_EQ(element->Controls->SB_Start->toolTip(), "Rec");
    EXPECT_EQ(element->Controls->sb_ZoomReset->toolTip(), "Zoomer reset");
    EXPECT_EQ(element->Controls->sb_ZoomXPlus->toolTip(), "Zoom X+");
    test::ScopedLanguage english(1);
    element->ApplyHints();
    EXPECT_EQ(element->Controls->sb_PagePlus->toolTip(), "Next page");
    EXPECT_EQ(element->Controls->sb_ZoomReset->toolTip(), "Zoom Reset");
}

TEST_F(YtRecorderTest, TheLimitPointStopsOncePerFurtherPoint) {
    // One point short of the limit causes no stop. The next point reaches kYtMaxPoints and stops
    // the recording, and a further one notifies again instead of being dropped silently. The
    // repeated time 0 plays no part in this, since only the number of points counts.
    for (int k = 0; k < kYtMaxPoints - 1; ++k) element->AddPoint(2, k, 1);
    EXPECT_EQ(stops, 0);
    element->AddPoint(2, 0, 1);
    EXPECT_EQ(stops, 1);
    element->AddPoint(2, 0, 1);
    EXPECT_EQ(stops, 2);
    // The chart has four curves, so channel 7 must be ignored without counting towards a limit or
    // raising a stop.
    element->AddPoint(7, 0, 1);  // no such channel
    EXPECT_EQ(stops, 2);
}

TEST_F(YtRecorderTest, ViewAfterRecordingPagingAndZooming) {
    // Flat signal of 5: y is moved apart by 100000.
    Record(0, 20, 5);
    element->ZoomAll();
    // A signal of constant 5 has no height to scale, so the range becomes 5 - 100000 = -99995 to 5
    // + 100000 = 100005. The x range needs no such step and ends at the last of the 20 samples.
    EXPECT_DOUBLE_EQ(Grid().YMin, -99995);
    EXPECT_DOUBLE_EQ(Grid().YMax, 100005);
    EXPECT_DOUBLE_EQ(Grid().XMax, Tenth() * 19);

    // No data: nothing changes.
    element->Clear();
    element->Chart->SetRange(3, 4, 0, 1);
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(Grid().XMin, 3);
    EXPECT_DOUBLE_EQ(Grid().YMax, 1);

    // A 10 s window after 25 s shows 15 … 25.
    element->TimeWindow = 10;
    Record(0, 250, 1);
    // The newest of the 250 samples lies at about 24.9 s, yet the window ends at 25, which is 250
    // intervals, and begins 10 s earlier. The rounding of the interval adds up to about 6e-12
    // here, well inside the tolerance.
    element->Advance(1);
    EXPECT_NEAR(Grid().XMin, 15, 1e-9);
    EXPECT_NEAR(Grid().XMax, 25, 1e-9);

    // Without a window, one pixel per sample: 399 steps ending at the newest sample.
    element->TimeWindow = 0;
    // The earlier samples must go first, because Record begins again at time 0.
    element->Clear();
    Record(0, 1000, 1);
    element->Advance(1);
    // Here the right edge is the newest sample itself, number 999, not one interval later as with
    // a time window. A grid of 400 columns has 399 steps between them, so the left edge falls on
    // sample 600.
    EXPECT_DOUBLE_EQ(Grid().XMax, Tenth() * 999);
    EXPECT_NEAR(Grid().XMax - Grid().XMin, Tenth() * 399, 1e-9);

    // Paging keeps the span and resets y.
    element->Chart->SetRange(0, 10, 2, 3);
    // The view moves by its own span, from 0 … 10 to 10 … 20. The y range of 2 … 3 is replaced by
    // the element's settings, -10 … 10.
    element->PagePlus();
    EXPECT_DOUBLE_EQ(Grid().XMin, 10);
    EXPECT_DOUBLE_EQ(Grid().XMax, 20);
    EXPECT_DOUBLE_EQ(Grid().YMin, -10);
    EXPECT_DOUBLE_EQ(Grid().YMax, 10);
    element->PageMinus();
    // The second page back goes from 0 … 10 to -10 … 0: paging does not stop at time zero.
    element->PageMinus();
    EXPECT_DOUBLE_EQ(Grid().XMin, -10);
    EXPECT_DOUBLE_EQ(Grid().XMax, 0);

    // Zoom reset: y from the settings, x from the window when there is one.
    element->Chart->SetRange(1, 2, 3, 4);
    // Without a time window the x range of 1 … 2 stays and only y returns to the settings. With a
    // window of 30 the same call shows 0 … 30, whatever range was in view before.
    element->ZoomReset();
    EXPECT_DOUBLE_EQ(Grid().XMin, 1);
    EXPECT_DOUBLE_EQ(Grid().YMax, 10);
    element->TimeWindow = 30;
    element->ZoomReset();
    EXPECT_DOUBLE_EQ(Grid().XMin, 0);
    EXPECT_DOUBLE_EQ(Grid().XMax, 30);

    // While recording the view belongs to the recording: no zoom to all.
    element->SetRunning(true);
    element->Chart->SetRange(1, 2, 3, 4);
    element->ZoomAll();
    EXPECT_DOUBLE_EQ(Grid().XMax, 2);
    EXPECT_FALSE(element->Controls->TB_Combo->isEnabled());
    EXPECT_TRUE(element->Chart->Locked);
    EXPECT_TRUE(element->Chart->XCaption->isHidden());
    element->SetRunning(false);
    EXPECT_TRUE(element->Controls->TB_Combo->isEnabled());
}

TEST_F(YtRecorderTest, TimebaseHotkeysStopAtTheEnds) {
    element->Hotkeys[0]->Key = 'A';
    element->Hotkeys[0]->Action = 12;  // = TB+
    element->Hotkeys[1]->Key = 'B';
    element->Hotkeys[1]->Action = 13;  // = TB-
    // The 20 table entries have the indexes 0 to 19. At 19 the up key and at 0 the down key must
    // leave the index alone rather than wrap round, while from 5 they reach 6 and 4. The element's
    // index and the combo box are both checked, as they must not drift apart.
    const struct {
        int from;
        uint16_t key;
        int to;
    } cases[] = {{19, 'A', 19}, {0, 'B', 0}, {5, 'A', 6}, {5, 'B', 4}};
    for (const auto& c : cases) {
        element->Controls->TB_Combo->setCurrentIndex(c.from);
        element->HotkeyDown(c.key, 0);
        // Every press is followed by its release, so that the next case starts with no key held
        // down.
        element->HotkeyUp(c.key, 0);
        EXPECT_EQ(element->TimebaseIndex, c.to) << c.from;
        EXPECT_EQ(element->Controls->TB_Combo->currentIndex(), c.to) << c.from;
    }
    // The other actions: record clears and notifies, stop and play notify.
    element->Hotkeys[2]->Key = 'C';
    element->Hotkeys[2]->Action = 1;
    Record(0, 5, 1);
    // The record action empties the channel itself before any new sample arrives: the five points
    // are gone right after the key press.
    element->HotkeyDown('C', 0);
    EXPECT_EQ(records, 1);
    EXPECT_EQ(element->PointCount(0), 0);
    element->Hotkeys[2]->Action = 3;
    element->HotkeyUp('C', 0);
    element->HotkeyDown('C', 0);
    EXPECT_EQ(plays, 1);
}

TEST_F(YtRecorderTest, DisplayListsHoldAboutOnePointPerPixel) {
    Record(1, kYtMaxPoints, 1);
    element->ZoomAll();
    const auto& list = element->Chart->Curves[1]->Points;
    // The full channel holds kYtMaxPoints samples, but the curve's list is thinned to the 400
    // columns of the grid. The bounds leave room for rounding at the edges, and the first sample
    // must survive the thinning.
    EXPECT_GT(list.size(), 390u);
    EXPECT_LE(list.size(), 402u);
    EXPECT_DOUBLE_EQ(list.front().X, 0);

    // Channel 0 has nothing in view, channel 1 is rebuilt all the same.
    element->Clear();
    Record(0, 5, 1);
    Record(1, 1000, 2);
    // Channel 0 ends at about 0.4 s and so has nothing between 50 and 90. Channel 1 runs to about
    // 99.9 s.
    element->Chart->SetRange(50, 90, -10, 10);
    EXPECT_TRUE(element->Chart->Curves[0]->Points.empty());
    const auto& rebuilt = element->Chart->Curves[1]->Points;
    ASSERT_FALSE(rebuilt.empty());
    // The list reaches beyond both ends of the view, to a point before 50 and one after 90.
    // Without them the line would begin and end inside the plot instead of running to its edges.
    EXPECT_LT(rebuilt.front().X, 50);
    EXPECT_GT(rebuilt.back().X, 90);
}

// While recording, the chart moves the pixels it shows and paints only the uncovered columns;
// what it shows after each refresh (the window's pixels) is the picture of a whole repaint, for
// thin and wide pens and moves of one to many samples. The moves noted between two refreshes are
// carried out there as one; a paint of the plot in between (at the new range, its pixels not yet
// moved) must not show moved.
TEST_F(YtRecorderTest, AMovingRecordingShowsThePixelsOfAWholeRepaint) {
    QWidget* plot = element->Chart->PlotPanel;
    // Renders the plot afresh into an image of its own, as the reference picture. The magenta
    // ground makes any pixel that the painting leaves out differ from the window.
    const auto whole = [&] {
        QImage image(plot->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        plot->render(&image);
        return image;
    };
    // Reads the pixels the window holds at this moment, without asking for a repaint; a grab of
    // the widget would paint it anew and hide a wrongly moved strip. Both pictures are converted
    // to the same format, as the image comparison needs.
    const auto shown = [&] {
        const QPoint at = plot->mapTo(element.get(), QPoint(0, 0));
        return plot->screen()->grabWindow(element->winId(), at.x(), at.y(), plot->width(), plot->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    struct TCase {
        int pen;
        int movesPerRefresh;  // at most; from round 8 on
        bool paintBetween;    // every third round, a part of the plot painted between two moves
        int minPartial;       // refreshes that painted only part of the plot
    };
    for (const TCase& c : {TCase{0, 1, false, 40}, TCase{1, 1, false, 40}, TCase{4, 1, false, 40},
                           TCase{9, 1, false, 40}, TCase{0, 6, false, 40}, TCase{9, 4, false, 40},
                           TCase{4, 4, true, 25}}) {
        SCOPED_TRACE(testing::Message() << "pen " << c.pen << ", up to " << c.movesPerRefresh
                                        << " moves per refresh" << (c.paintBetween ? ", painted between" : ""));
        // The pen widths change while the recording is stopped and empty. After the restart the
        // pending refresh and paint events are worked off, so the first round starts from a window
        // that is up to date.
        element->SetRunning(false);
        element->Clear();
        for (TKurve* curve : element->Chart->Curves) curve->PenWidth = c.pen;
        element->SetRunning(true);
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
        // The seed comes from the case, for example 9 * 10 + 4 = 94 for pen 9 with up to 4 moves,
        // so a failing round comes back with the same samples on the next run.
        std::mt19937 random(static_cast<unsigned>(c.pen * 10 + c.movesPerRefresh));
        long sample = 0;
        int partial = 0;
        for (int round = 0; round < 60; ++round) {
            // The first eight rounds move by one sample at a time. Later rounds draw 1 to
            // movesPerRefresh moves, where a limit of 1 gives a remainder of 0 and so one move.
            const int notes = round < 8 ? 1 : 1 + static_cast<int>(random() % static_cast<unsigned>(c.movesPerRefresh));
            const bool paintBetween = c.paintBetween && round >= 8 && round % 3 == 0;
            for (int note = 0; note < notes; ++note) {
                // A single move takes up to 60 samples, several moves up to 20 each. The most for
                // one refresh is 6 * 20 = 120 samples, so at one pixel per sample a good part of
                // the 400 columns can still be moved instead of painted.
                const int batch = round < 8 ? 1 : 1 + static_cast<int>(random() % (c.movesPerRefresh > 1 ? 20 : 60));
                for (int k = 0; k < batch; ++k, ++sample) {
                    for (int ch = 0; ch < kYtChannels; ++ch) {
                        // The channels get different frequencies and offsets, with values between
                        // -10 and 9.5. Every 37th sample is 12, beyond the upper end of the
                        // default range, so the lines also leave the plot and return, and their
                        // clipping at the moving edge is compared too.
                        const double y = std::sin(static_cast<double>(sample) * 0.07 * (ch + 1)) * 9 + (ch - 2) * 0.5;
                        element->AddPoint(ch, Tenth() * static_cast<double>(sample), sample % 37 == 0 ? 12 : y);
                    }
                }
                // The points are stored before the move is noted, and the argument is the number
                // of samples just added per channel. The pixels themselves move only at the
                // refresh below.
                element->Advance(batch);
                if (paintBetween) {
                    // This forces a real paint of a 30 x 40 part while a move is noted but not yet
                    // carried out. Those pixels already fit the new range, so moving them again at
                    // the refresh would show them in the wrong place.
                    plot->update(QRect(plot->width() / 3, 20, 30, 40));
                    QApplication::processEvents();
                }
            }
            // Clearing the region first means that what it holds afterwards comes from this
            // refresh, not from an earlier paint or from the reference picture of the round
            // before.
            Grid().LastPaintRegion = QRegion();
            TFP_Element::RefreshChangedElements();
            QApplication::processEvents();
            // A refresh counts as partial when the middle of the grid was not painted. This has to
            // be read before the comparison, because whole() paints the plot as well.
            if (!Grid().LastPaintRegion.contains(QPoint(Grid().width() / 2, Grid().height() / 2))) ++partial;
            ASSERT_EQ(shown(), whole()) << "round " << round << ", " << sample << " samples";
        }
        // The pictures would also agree if every refresh repainted the whole plot. This bound
        // proves that pixels are really moved, in at least 40 of the 60 rounds, or 25 when paints
        // come between.
        EXPECT_GE(partial, c.minPartial);
    }
    element->SetRunning(false);
}

TEST_F(YtRecorderTest, SampleIntervalChangesRestartARunningRecording) {
    std::vector<std::string> events;
    element->OnSampleIntervalChange = [&] { events.push_back("interval"); };
    element->OnStop = [&] { events.push_back("stop"); };
    element->OnRecord = [&] { events.push_back("record"); };
    element->OnPlay = [&] { events.push_back("play"); };
    Record(0, 5, 1);
    element->TimebaseIndex = 3;
    // While stopped, a new time base only announces the interval and drops the recorded points,
    // whose spacing no longer fits. Nothing is stopped or started.
    element->SetTimebaseIndex();
    EXPECT_EQ(element->Controls->TB_Combo->currentText(), "10 ms");
    EXPECT_EQ(element->SampleInterval(), YtTimebaseSeconds(3));
    EXPECT_EQ(element->PointCount(0), 0);
    EXPECT_EQ(events, std::vector<std::string>({"interval"}));
    events.clear();
    element->SetRunning(true);
    // During a run the interval is announced first, and only then is the recording stopped and
    // started again, so the restart already works with the new interval.
    element->SetSampleInterval(1);
    EXPECT_EQ(events, std::vector<std::string>({"interval", "stop", "record"}));
    events.clear();
    Record(0, 5, 1);
    element->SetPlayMode(true);
    // The interval is 1 already, and the restart happens all the same: the call does not compare
    // with the old value. In play mode it ends with play instead of record.
    element->SetSampleInterval(1);
    EXPECT_EQ(events, std::vector<std::string>({"interval", "stop", "play"}));
    EXPECT_EQ(element->PointCount(0), 5);  // playback keeps the data
    // An index outside the table applies nothing.
    element->TimebaseIndex = 25;
    events.clear();
    element->SetTimebaseIndex();
    EXPECT_TRUE(events.empty());
}

TEST_F(YtRecorderTest, RecorderFilesThroughTheElement) {
    QTemporaryDir dir;
    const std::string file = PathFromQ(dir.filePath(QStringLiteral("rec.GRF")));
    element->TimebaseIndex = 6;
    element->SetTimebaseIndex();
    // The negative value and the uneven interval show how the file writes numbers: 15 digits, a
    // four-digit exponent, and a blank where a minus sign would stand.
    element->AddPoint(0, 0, -0.0025);
    element->AddPoint(0, Tenth(), 1.5);
    element->AddPoint(2, 0, 3);
    element->Chart->Raster->AddComment(10, 10)->setText(QStringLiteral("Spitze"));
    element->SaveGrf(file);
    QFile saved(PathToQ(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string bytes = saved.readAll().toStdString();
    saved.close();
    // The file opens with the time base index, the caption of the x axis and the unit, one to a
    // line.
    EXPECT_EQ(bytes.substr(0, 10), "6\r\nt\r\nmV\r\n");
    EXPECT_NE(bytes.find("#FileVersion40\r\n1\r\n"), std::string::npos);
    // A point is stored as x, then y. The three numbers are thus the y of the first point, the x
    // of the second and its y.
    EXPECT_NE(bytes.find("\r\n-2.50000000000000E-0003\r\n 1.00000000000023E-0001\r\n 1.50000000000000E+0000\r\n"),
              std::string::npos);
    // These are the colours of the four curves as decimal numbers; 16711680 is the 0xFF0000 of the
    // second curve.
    for (const char* colour : {"\r\n255\r\n", "\r\n16711680\r\n", "\r\n32768\r\n", "\r\n16711935\r\n"}) {
        EXPECT_NE(bytes.find(colour), std::string::npos) << colour;
    }
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));

    TFPGraf other;
    // Channel 3 has no points in the file. The one added here must be gone after loading, which
    // shows that a file replaces the recording and does not add to it.
    other.AddPoint(3, 0, 9);
    other.LoadGrf(file);
    EXPECT_EQ(other.TimebaseIndex, 6);
    ASSERT_EQ(other.PointCount(0), 2);
    EXPECT_DOUBLE_EQ(other.Point(0, 0).Y, -0.0025);
    EXPECT_DOUBLE_EQ(other.Point(0, 1).Y, 1.5);
    EXPECT_EQ(other.PointCount(2), 1);
    EXPECT_EQ(other.PointCount(3), 0);
    ASSERT_EQ(other.Chart->Raster->Comments.size(), 1u);
    EXPECT_EQ(other.Chart->Raster->Comments[0]->text(), "Spitze");

    // A file of two curves fills channels 0 and 1 only; 80000 points each are all kept.
    TGrfData big;
    big.TimebaseIndex = 3;
    big.XMax = big.YMax = 1;
    big.XHighLimit = big.YHighLimit = 1e20;
    big.XLowLimit = big.YLowLimit = -1e20;
    for (int i = 0; i < 2; ++i) {
        TGrfCurve c;
        for (int k = 0; k < 80000; ++k) c.Points.push_back({k * 0.01, double(k % 7)});
        big.Curves.push_back(std::move(c));
    }
    const std::string bigFile = PathFromQ(dir.filePath(QStringLiteral("big.GRF")));
    WriteGrfFile(bigFile, big);
    other.LoadGrf(bigFile);
    EXPECT_EQ(other.PointCount(0), 80000);
    EXPECT_EQ(other.PointCount(1), 80000);
    EXPECT_EQ(other.PointCount(2), 0);
    EXPECT_EQ(other.TimebaseIndex, 3);
    // The comment from the file loaded before must go too, since this one holds none.
    EXPECT_TRUE(other.Chart->Raster->Comments.empty());

    // Refused files leave the recording as it was.
    const std::string truncated = PathFromQ(dir.filePath(QStringLiteral("cut.GRF")));
    QFile cut(FromCp1252(truncated));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.substr(0, bytes.size() / 2).c_str());
    cut.close();
    // One file breaks off halfway, the other does not exist. Both end in the same exception type,
    // and the 80000 points and time base 3 of the last good file stay, so nothing may be taken
    // over before the whole file is read.
    for (const std::string& bad : {truncated, PathFromQ(dir.filePath(QStringLiteral("none.GRF")))}) {
        EXPECT_THROW(other.LoadGrf(bad), EGrfError) << bad;
        EXPECT_EQ(other.PointCount(0), 80000);
        EXPECT_EQ(other.TimebaseIndex, 3);
    }
}

// Recorder files far from zero: ranges the numbers still resolve load and paint, on screen and on
// paper, with every scale and grid walk bounded by the pixels; narrower ones and ranges that are no
// numbers are refused and leave the recording as it was. The watchdog only bounds a hang.
TEST_F(YtRecorderTest, FarRangesLoadOrAreRefusedAndPaintInBoundedWalks) {
    QTemporaryDir dir;
    // These three points and the view are the state a refused file has to leave untouched.
    Record(0, 3, 2.5);
    const double xMin = Grid().XMin, xMax = Grid().XMax;
    // What decides is the span relative to the magnitude. From 1e8 to 1.00000000000001e8 it is
    // 1e-14, the last of the 15 digits in the file, and the file is refused. The span of 5e14 at
    // 1e25 is 5e-11 of it and loads.
    const struct {
        const char* name;
        double from, to;
        int timeMode;
        bool loads;
    } rows[] = {
        {"1e8, the last digit of the file", 1e8, 1.00000000000001e8, 1, false},
        {"1e13, the last digit", 1e13, 1.00000000000001e13, 1, false},
        {"1e14, the last digit", 1e14, 1.00000000000001e14, 1, false},
        {"1e25, the last digit", 1e25, 1.00000000000001e25, 1, false},
        {"1e8 .. 2e8 seconds", 1e8, 2e8, 1, true},
        {"1e13, a span of 1e10", 1e13, 1.001e13, 1, true},
        {"1e14, a span of 1e10", 1e14, 1.0001e14, 2, true},
        // The chart widens these to a ten-thousandth of their magnitude: 1e21 seconds.
        {"1e25, a span of 5e14", 1e25, 1e25 + 5e14, 1, true},
        {"1e25 as plain numbers", 1e25, 1e25 + 5e14, 0, true},
        {"-1e25, clock times", -1e25 - 5e14, -1e25, 2, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test::TWatchdog watchdog(std::chrono::seconds(120), r.name);
        TGrfData data;
        data.XMin = r.from;
        data.XMax = r.to;
        data.YMin = r.from;
        data.YMax = r.to;
        // The limits enclose the ends of all rows, which reach about 1e25, so they play no part in
        // whether a row loads.
        data.XLowLimit = data.YLowLimit = -1e33;
        data.XHighLimit = data.YHighLimit = 1e33;
        data.TimeMode = r.timeMode;
        TGrfCurve curve;
        curve.Points = {{r.from, r.from}, {r.to, r.to}};
        data.Curves.push_back(curve);
        const std::string file = PathFromQ(dir.filePath(QStringLiteral("far.GRF")));
        WriteGrfFile(file, data);
        if (!r.loads) {
            EXPECT_THROW(element->LoadGrf(file), EGrfError);
            EXPECT_EQ(element->PointCount(0), 3);
            EXPECT_EQ(Grid().XMin, xMin);
            EXPECT_EQ(Grid().XMax, xMax);
            continue;
        }
        element->LoadGrf(file);
        EXPECT_EQ(element->PointCount(0), 2);
        TGraf& chart = *element->Chart;
        // The scales take the range (the grid keeps its own where the widened span is beyond it).
        EXPECT_DOUBLE_EQ(chart.XScale->XMin, r.from);
        EXPECT_GT(chart.XScale->XMax, r.from);
        // There can be no more labels than pixels plus one. A walk over a far range in steps too
        // small for its numbers would break this bound or never end.
        EXPECT_LE(chart.XScale->LabelValues().size(), static_cast<std::size_t>(chart.XScale->width() + 1));
        EXPECT_LE(chart.YScale->LabelValues().size(), static_cast<std::size_t>(chart.YScale->height() + 1));
        // The screen: every part paints.
        const QImage screen = element->grab().toImage();
        EXPECT_FALSE(screen.isNull());
        // The page, and a zoom out and in that walk the same ranges again.
        QImage page(1400, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The inner block ends the painter before the page image goes away, as Qt requires of
            // a paint device.
            QPainter painter(&page);
            chart.PaintToCanvas(painter, TChartCanvasKind::Printer, page.size(), false, true);
        }
        chart.ZoomXOut();
        chart.ZoomYIn();
        element->grab();
        // Back to an ordinary file: everything as it was read.
        element->Clear();
        Record(0, 3, 2.5);
        chart.SetRange(xMin, xMax, Grid().YMin, Grid().YMax);
    }
    // Ends that are no numbers.
    TGrfData plain;
    plain.XMax = plain.YMax = 1;
    plain.XHighLimit = plain.YHighLimit = 1;
    std::string text = WriteGrfText(plain);
    for (const char* bad : {"nan", "inf", "-INF", " 1.00000000000000E+4000"}) {
        SCOPED_TRACE(bad);
        std::string broken = text;
        const std::size_t at = broken.find(" 1.00000000000000E+0000");  // XMax
        // The first 1 in the text is XMax, and a number takes 23 characters with its leading
        // blank, so exactly this one is exchanged. The last spelling looks like a number, but
        // 1E+4000 is far beyond the largest double of about 1.8e308.
        ASSERT_NE(at, std::string::npos);
        broken.replace(at, 23, bad);
        EXPECT_THROW(ReadGrfText(broken), EGrfError);
        const std::string file = PathFromQ(dir.filePath(QStringLiteral("bad.GRF")));
        QFile out(PathToQ(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(broken.data(), static_cast<qint64>(broken.size()));
        out.close();
        // The same text is refused by the parser alone and by the element, which keeps its three
        // points.
        EXPECT_THROW(element->LoadGrf(file), EGrfError);
        EXPECT_EQ(element->PointCount(0), 3);
    }
}

TEST_F(YtRecorderTest, LoadAndSaveButtonsReportErrors) {
    QTemporaryDir dir;
    std::vector<std::string> errors;
    // The buttons have no caller that could catch an exception, so errors arrive at this
    // application handler. It rethrows the pointer it gets, because that is the way to reach the
    // message.
    SetApplicationExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            errors.push_back(x.what());
        }
    });
    const std::string file = PathFromQ(dir.filePath(QStringLiteral("b.GRF")));
    // These functions take the place of the file dialogs. The load name first has an extra "x", so
    // it points to a file that does not exist: one error is reported and the three points stay.
    element->ChooseSaveFile = [&] { return std::optional<std::string>(file); };
    element->ChooseLoadFile = [&] { return std::optional<std::string>(file + "x"); };
    Record(1, 3, 2);
    element->Controls->SB_Save->click();
    EXPECT_TRUE(QFile::exists(PathToQ(file)));
    element->Controls->SB_Load->click();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(element->PointCount(1), 3);
    element->ChooseLoadFile = [&] { return std::optional<std::string>(file); };
    element->Clear();
    element->Controls->SB_Load->click();
    EXPECT_EQ(element->PointCount(1), 3);
    // The handler refers to the local list of errors and must be removed before that list ends
    // with the test.
    SetApplicationExceptionHandler(nullptr);
}

// The record: raw 6-byte reals, version rules, and a rewrite byte for byte.
QByteArray Written(TFPGraf& e) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    e.WriteToStream(&buffer, writer);
    // The writer collects bytes before passing them on. Without this flush the end of the record
    // could be missing from the data returned.
    writer.FlushBuffer();
    return buffer.data();
}

// The version tells the element which fields to expect: 255 stands here for a record as Written
// produces it, 40 and 2 for older layouts put together by hand.
void ReadInto(TFPGraf& e, const QByteArray& bytes, int version) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    e.ReadFromStream(&buffer, reader, version);
}

TEST_F(YtRecorderTest, StreamRecord) {
    const QByteArray defaults = Written(*element);
    // These are the two ends of the default y range, -10 and 10, as six-byte reals one directly
    // after the other.
    EXPECT_TRUE(defaults.contains(QByteArray::fromHex("8400000000A0" "840000000020")));

    // Many fields get values other than their defaults, so a field that is skipped or read in the
    // wrong order shows up in the copy.
    element->TimeWindow = 5;
    element->ExportPrefix_ = "Messung";
    element->OverwriteFile_ = true;
    element->YUnit = "Volt";
    element->Chart->Headline = "Kopf";
    element->Chart->CommentLines = {"a", "b"};
    element->Chart->Curves[2]->PenWidth = 3;
    element->Chart->Curves[3]->Colour = 0x123456;
    element->Chart->AutoZoom = true;
    element->SetBedienteilSichtbar(false);
    element->Chart->SetTimeMode(TTimeMode::tmUhrzeit);
    element->TimebaseIndex = 9;
    element->SetTimebaseIndex();
    const QByteArray bytes = Written(*element);

    TFPGraf copy;
    // The record comes from an element 432 pixels wide, below the fresh copy's minimum of 453.
    // With that minimum in place the copy could not take the size, and its rewrite would differ.
    copy.setMinimumSize(0, 0);
    ReadInto(copy, bytes, 255);
    EXPECT_EQ(Written(copy), bytes);
    EXPECT_EQ(copy.TimeWindow, 5.0L);
    EXPECT_EQ(copy.ExportPrefix(), "Messung");
    EXPECT_EQ(copy.Chart->UnitCaption->text(), "Volt");
    EXPECT_EQ(copy.TimebaseIndex, 9);
    EXPECT_EQ(copy.Controls->TB_Combo->currentText(), "1 s");
    EXPECT_FALSE(copy.BedienteilSichtbar());
    EXPECT_EQ(copy.Chart->TimeMode, TTimeMode::tmUhrzeit);

    // Version 40: the element record without its web fields, the tail without the time window
    // (a tagged Float of 11 bytes); the element keeps its own window.
    QBuffer base;
    base.open(QIODevice::WriteOnly);
    {
        TWriter writer(&base);
        // The qualified call writes the part of the base class alone. Its length tells where the
        // recorder's own tail begins in the full record.
        element->TFP_Element::WriteToStream(&base, writer);
    }
    QBuffer web;
    web.open(QIODevice::WriteOnly);
    {
        // Only the length of these bytes is used, to cut the web fields off the end of the base
        // record. They are written with the element's own sort order so that the length agrees,
        // and the inner block ends the writer before the buffer is measured.
        TWriter writer(&web);
        writer.WriteInteger(element->WebSortOrder);
        writer.WriteBoolean(true);
        writer.WriteBoolean(true);
        WriteTextLines(writer, {});
        WriteTextLines(writer, {});
    }
    const QByteArray tail = bytes.mid(base.data().size());
    // The old record is the base part without its web fields, followed by the tail without its
    // last 11 bytes.
    const QByteArray record40 = base.data().chopped(web.data().size()) + tail.chopped(11);
    TFPGraf v40;
    // The source record was written with a window of 5. Finding 7 afterwards shows that the
    // missing field is neither guessed nor reset, while the colour from the tail is still read.
    v40.TimeWindow = 7;
    ReadInto(v40, record40, 40);
    EXPECT_EQ(v40.TimeWindow, 7.0L);
    EXPECT_EQ(v40.Chart->Curves[3]->Colour, 0x123456u);

    // Version 2: the base record stops after the transparency, the tail stops after the time
    // base, whose index was stored 6 lower.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        writer.WriteInteger(int32_t{3});
        writer.WriteBoolean(false);
        WriteRawInt16(writer, 500);
        WriteRawInt16(writer, 300);
        for (const char* hex : {"7D CD CC CC CC 4C", "84 00 00 00 00 A0", "84 00 00 00 00 20"}) {
            const QByteArray raw = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
            writer.Write(raw.data(), static_cast<std::size_t>(raw.size()));
        }
        WriteRawShortString(writer, "mA", 10);
        WriteRawByte(writer, 1);
        // The stored index 0 becomes 0 + 6 = 6 on reading, which is "100 ms".
        WriteRawInt16(writer, 0);
        writer.FlushBuffer();
    }
    TFPGraf v2;
    ReadInto(v2, buffer.data(), 2);
    EXPECT_EQ(v2.TimebaseIndex, 6);
    EXPECT_EQ(v2.Controls->TB_Combo->currentText(), "100 ms");
    EXPECT_EQ(v2.YRangeLow, -10.0L);
    EXPECT_EQ(v2.YUnit, "mA");
    EXPECT_EQ(v2.size(), QSize(500, 300));
}

// A time base outside the table, from a recorder file, the project's record or a settings file,
// becomes the nearest entry of the table and is never written back as it was read.
TEST_F(YtRecorderTest, TimeBasesOutsideTheTableBecomeItsNearestEntry) {
    QTemporaryDir dir;
    const struct {
        int stored;
        int taken;
    } cases[] = {{25, 19}, {20, 19}, {-3, 0}, {19, 19}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The recorder file.
        TGrfData data;
        data.XMax = data.YMax = 1;
        const std::string file = PathFromQ(dir.filePath(QStringLiteral("t.GRF")));
        std::string text = WriteGrfText(data);
        // The index is the first line of the file, so everything before the first carriage return
        // is exchanged for the number under test.
        text.replace(0, text.find('\r'), std::to_string(c.stored));
        QFile out(PathToQ(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), static_cast<qint64>(text.size()));
        out.close();
        TFPGraf loaded;
        loaded.LoadGrf(file);
        EXPECT_EQ(loaded.TimebaseIndex, c.taken);
        EXPECT_EQ(loaded.ToGrfData().TimebaseIndex, c.taken);
        // The project's record.
        element->TimebaseIndex = static_cast<int16_t>(c.stored);
        TFPGraf copy;
        ReadInto(copy, Written(*element), 255);
        EXPECT_EQ(copy.TimebaseIndex, c.taken);
        EXPECT_EQ(copy.Controls->TB_Combo->currentIndex(), c.taken);
        // A settings file.
        TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("s.ini"))));
        // Both elements need the same name, because it is part of the section the keys stand in,
        // here "P.YT1".
        element->ElementName = "YT1";
        element->SaveSettings(ini, "P");
        TFPGraf set;
        set.ElementName = "YT1";
        EXPECT_TRUE(set.LoadSettings(ini, "P", false));
        EXPECT_EQ(set.TimebaseIndex, c.taken);
    }
    element->TimebaseIndex = 6;
}

TEST_F(YtRecorderTest, SettingsKeys) {
    QTemporaryDir dir;
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("panel.ini"))));
    element->ElementName = "YT1";
    element->YUnit = "bar";
    element->YRangeHigh = 50;
    element->TimebaseIndex = 4;
    element->Chart->SoftScroll = false;
    element->SaveSettings(ini, "P");
    EXPECT_TRUE(element->LoadSettings(ini, "P", true));
    // The last argument asks for a complete set of keys: with one key deleted the result is false.
    // Further down the same file is read with false there and succeeds.
    ini.DeleteKey("P.YT1", "Controls");
    EXPECT_FALSE(element->LoadSettings(ini, "P", true));

    TFPGraf other;
    other.ElementName = "YT1";
    // Right after an import file the keys are skipped once.
    other.SetFileLoaded(true);
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_FALSE(other.FileLoaded());
    EXPECT_EQ(other.YUnit, "mV");
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(other.YUnit, "bar");
    EXPECT_EQ(other.Chart->UnitCaption->text(), "bar");
    EXPECT_EQ(other.YRangeHigh, 50.0L);
    EXPECT_DOUBLE_EQ(other.Chart->Raster->YMax, 50);
    EXPECT_EQ(other.TimebaseIndex, 4);
    EXPECT_EQ(other.Controls->TB_Combo->currentIndex(), 4);
    EXPECT_FALSE(other.Chart->SoftScroll);
    EXPECT_TRUE(other.BedienteilSichtbar());  // the key was deleted: the current value stays
}

TEST_F(YtRecorderTest, PropertyDialog) {
    std::vector<std::string> events;
    element->OnStop = [&] { events.push_back("stop"); };
    element->OnRecord = [&] { events.push_back("record"); };
    // With a recording running, the new sampling rate from the dialog must cause a stop and a new
    // start.
    element->SetRunning(true);
    // The presenter takes the place of the user: it fills the rows, found by their German
    // captions, and its return value 1 comes back from EditProperties.
    ScopedPresenter presenter([&](TPropDialog& dialog) {
        FindRow<TEditProp>(dialog, "Einheit")->EditEditor().SetText(QStringLiteral("Millivolt je Sekunde"));
        FindRow<TComboProp>(dialog, "Anzeige")->ComboEditor().SetItemIndex(1);
        FindRow<TComboProp>(dialog, "Abtastrate")->ComboEditor().SetItemIndex(2);
        FindRow<TEditProp>(dialog, "Zeitfenster [s]")->EditEditor().SetText(QStringLiteral("12,5"));
        EXPECT_NE(FindRow<TCheckProp>(dialog, "Soft-Scrolling"), nullptr);
        EXPECT_NE(FindRow<TFileProp>(dialog, "Datei"), nullptr);
        return 1;
    });
    EXPECT_EQ(element->EditProperties(), 1);
    // The unit holds ten characters, so the text is cut after the blank: nine letters and one
    // space.
    EXPECT_EQ(element->YUnit, "Millivolt ");
    EXPECT_EQ(element->Chart->TimeMode, TTimeMode::tmUhrzeit);
    EXPECT_EQ(element->TimebaseIndex, 2);
    EXPECT_EQ(element->SampleInterval(), YtTimebaseSeconds(2));
    EXPECT_EQ(events, std::vector<std::string>({"stop", "record"}));
    // The decimal comma is accepted, and the value is compared as it looks after a pass through
    // the six-byte format.
    EXPECT_EQ(element->TimeWindow, ThroughReal48(12.5L));
    // The new window reaches the view at once, from 0 to 12.5.
    EXPECT_DOUBLE_EQ(Grid().XMin, 0);
    EXPECT_DOUBLE_EQ(Grid().XMax, 12.5);
}

// A value the 6-byte real cannot hold, from a settings file or a dialog row, keeps the element's
// value: it is never stored as the format's largest value. The dialog names the refused row and
// takes the other rows; the range is taken as a pair.
TEST_F(YtRecorderTest, ValuesBeyondTheSixByteRealKeepTheElementsValues) {
    QTemporaryDir dir;
    const struct {
        const char* low;
        const char* high;
        const char* window;
        long double settingLow;  // a settings file reads key by key
        long double settingHigh;
        long double takenLow;  // the dialog takes the range as a pair
        long double takenHigh;
        long double takenWindow;
        bool refused;
    } cases[] = {
        {"-5", "1e300", "2", -5, 10, -10, 10, 2, true},
        {"-1e39", "5", "1e40", -10, 5, -10, 10, 0, true},
        {"-5", "5", "-1.8e38", -5, 5, -5, 5, 0, true},
        {"-1.7e38", "1.7e38", "1e38", -1.7e38L, 1.7e38L, -1.7e38L, 1.7e38L, 1e38L, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " " + c.high + " " + c.window);
        // A settings file.
        TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("s.ini"))));
        ini.WriteString("P.YT1", "yRangeLow", c.low);
        ini.WriteString("P.YT1", "yRangeHigh", c.high);
        TFPGraf set;
        set.ElementName = "YT1";
        // Loading succeeds even when a value was refused or keys are missing, because a complete
        // set is not asked for.
        EXPECT_TRUE(set.LoadSettings(ini, "P", false));
        EXPECT_EQ(set.YRangeLow, ThroughReal48(c.settingLow));
        EXPECT_EQ(set.YRangeHigh, ThroughReal48(c.settingHigh));

        // The dialog.
        TFPGraf edited;
        test::ScopedErrorReports errors;
        ScopedPresenter presenter([&](TPropDialog& dialog) {
            FindRow<TEditProp>(dialog, "Einheit")->EditEditor().SetText(QStringLiteral("bar"));
            auto& range = FindRow<TRangeProp>(dialog, "Bereich")->RangeEditor();
            range.SetLow(c.low);
            range.SetHigh(c.high);
            FindRow<TEditProp>(dialog, "Zeitfenster [s]")->EditEditor().SetText(QString::fromLatin1(c.window));
            return 1;
        });
        EXPECT_EQ(edited.EditProperties(), 1);
        EXPECT_EQ(edited.YUnit, "bar");
        EXPECT_EQ(edited.YRangeLow, ThroughReal48(c.takenLow));
        EXPECT_EQ(edited.YRangeHigh, ThroughReal48(c.takenHigh));
        EXPECT_EQ(edited.TimeWindow, ThroughReal48(c.takenWindow));
        if (c.refused) {
            // One report is expected per dialog, also in the second row, where both the range and
            // the time window are refused.
            ASSERT_EQ(errors.Texts.size(), 1u);
            // The message is in code page 1252, where FC is the u umlaut. The literal is split
            // after it because the following "be" are hexadecimal digits too and would be read as
            // part of the escape.
            EXPECT_NE(errors.Texts[0].find("Gleitkomma\xFC" "berlauf"), std::string::npos) << errors.Texts[0];
        } else {
            EXPECT_EQ(errors.Texts, std::vector<std::string>{});
        }
    }
}

TEST_F(YtRecorderTest, PopupMenuAndButtons) {
    const QList<QAction*> items = element->Popup->actions();
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[0]->text(), "Aufnahme");
    EXPECT_EQ(items[9]->text(), "Laden...");
    // The menu of a right click on the element, as it opens during a run and stopped.
    element->SetRunning(true);
    // The menu is opened by a real right click, and the states are checked while it is open.
    // During a run the entries 5, 7, 8 and 9 are disabled, the last of them being the load entry;
    // after the stop it is available again.
    ASSERT_TRUE(test::RightClickMenu(element.get(), element->rect().center(), [&](QMenu&) {
        for (int i : {5, 7, 8, 9}) EXPECT_FALSE(items[i]->isEnabled()) << i;
        EXPECT_TRUE(items[0]->isEnabled());
    }));
    element->SetRunning(false);
    ASSERT_TRUE(test::RightClickMenu(element.get(), element->rect().center(),
                                     [&](QMenu&) { EXPECT_TRUE(items[9]->isEnabled()); }));
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[1]));
    EXPECT_EQ(plays, 1);
    // Hiding the play control takes away both the button and the menu entry, so the two ways to
    // start playback go together.
    element->ShowPlayControls(false);
    EXPECT_TRUE(element->Controls->SB_Play->isHidden());
    EXPECT_FALSE(items[1]->isVisible());
    element->Controls->SB_Stop->click();
    EXPECT_EQ(stops, 1);
    element->ToggleButton->click();
    EXPECT_FALSE(element->BedienteilSichtbar());
    EXPECT_TRUE(element->Controls->isHidden());
    // The chart takes over the room of the hidden tool bar, and only the bevel of one pixel at the
    // top and bottom remains.
    EXPECT_EQ(element->Chart->height(), element->height() - 2);
}

TEST_F(YtRecorderTest, WebOutput) {
    // The web settings are shared by the whole panel, not owned by the element. They are cleared
    // again after use so that the later checks and tests see none of them.
    FrontPanelState().WebLinkPrefix = "/x";
    element->ElementName = "YT1";
    element->FullName = "YT1";
    TWebPage details;
    element->WriteWebDetails(details);
    const auto has = [](const TWebPage& page, const std::string& text) {
        return std::any_of(page.begin(), page.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has(details, "<form action=\"/x/Submit\">"));
    // An option's value is "T" and the index in the table, the form SetWebValue takes apart
    // further down.
    EXPECT_TRUE(has(details, "<option VALUE=\"T3\">10 ms"));
    EXPECT_TRUE(has(details, "<input type=\"submit\" value=\""));
    FrontPanelState().WebLinkPrefix.clear();

    TWebPage map;
    element->WriteWebImage(map);
    std::vector<int> codes;
    for (const std::string& line : map) {
        const std::size_t at = line.find("&Action=");
        // The code starts eight characters on, the length of "&Action=", and the conversion stops
        // at the first character that is no digit. The codes are compared in the order of the
        // page, so their order counts as well.
        if (at != std::string::npos) codes.push_back(std::stoi(line.substr(at + 8)));
    }
    EXPECT_EQ(codes, std::vector<int>({6, 7, 13, 4, 5, 3, 11, 10, 9, 14, 15, 16, 1}));
    // A reverse search from position 0 can only match at the very beginning, so this asks whether
    // the first line starts with the image tag.
    EXPECT_EQ(map.front().rfind("<img src=\"/TempFiles/" + std::to_string(FrontPanelState().WebClientNo) + ".YT1.jpg\"", 0),
              0u)
        << map.front();

    // The page's picture is the element as the window shows it (the chart, its controls and
    // buttons), not a white field.
    QTemporaryDir dir;
    // The temporary folder is empty at first; the folder for the picture is created before the
    // snapshot is written into it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("TempFiles")));
    FrontPanelState().WebRootFolder = ToCp1252(dir.path()) + "/";
    element->SaveSnapshot();
    FrontPanelState().WebRootFolder.clear();
    const QImage snapshot(dir.filePath(QStringLiteral("TempFiles/") + FromCp1252(element->WebPictureName()) +
                                       QStringLiteral(".JPG")));
    const QImage shown = element->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(snapshot.size(), shown.size());
    // JPEG does not keep pixels exactly, so the pictures are compared by grey value at every
    // eighth pixel. A difference above 48 counts as unlike, and fewer than one point in twenty may
    // be so.
    int points = 0, unlike = 0;
    for (int y = 4; y < shown.height(); y += 8) {
        for (int x = 4; x < shown.width(); x += 8) {
            ++points;
            if (std::abs(qGray(snapshot.pixel(x, y)) - qGray(shown.pixel(x, y))) > 48) ++unlike;
        }
    }
    EXPECT_LT(unlike, points / 20) << unlike << " of " << points;

    const struct {
        const char* value;
        int index;
    } values[] = {{"T3", 3}, {"Tx", 0}, {"T25", 0}, {"X5", 0}, {"T12", 12}};
    for (const auto& v : values) {
        element->SetWebValue(v.value);
        EXPECT_EQ(element->TimebaseIndex, v.index) << v.value;
    }
    element->WebAction(6);
    EXPECT_EQ(records, 1);
    element->WebAction(16);
    EXPECT_FALSE(element->BedienteilSichtbar());
    // Code 8 is missing from the list of codes found in the page above, and sending it must not
    // start another recording.
    element->WebAction(8);  // no button of its own: nothing happens
    EXPECT_EQ(records, 1);
}

}  // namespace
}  // namespace nemrix
