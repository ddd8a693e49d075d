// The pen plotter on a circuit with its element: the ranges and pen values the component takes
// from its inputs, the reset edge, run start and fading on the display tick; the element's
// set-up, painting (grid in front, marker), resize, popup menu and hotkeys, the exports and the
// automatic save, printing, the property dialog and the record of a project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/board/BoardHooks.h"
#include "core/board/BoardTestSupport.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/run/Netze.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_Stiftplotter.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/instruments/ui/InstrumentTestSupport.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;
using TIn = TBTStiftplotter::TInput;

// Stands for an input without a usable number; the cases feed it to RY, where the range stays -10
// to 10, and to G, where the colour part becomes 0.
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// Pixels as QImage returns them, 0xAARRGGBB with full alpha. The plotter's own colours hold red in
// the lowest byte instead, so a colour set as 0x00FFFF reads back here as 0xFFFFFF00.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kSilver = 0xFFC0C0C0;

// Fixes the date and time formats that go into the names of automatic saves, so the expected file
// names do not depend on the machine's regional settings.
platform::LocaleSettings GermanDates() {
    platform::LocaleSettings settings;
    settings.decimalSeparator = ",";
    settings.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    settings.longTimeFormat = QStringLiteral("HH:mm:ss");
    return settings;
}

// Serves two kinds of test: MakeElement alone gives an element whose drawing is driven through its
// Plot fields, while Build also places the component and a source, so that values travel from the
// inputs through the component into the same drawing. SetUp replaces several process-wide
// settings, and TearDown has to undo them for the tests that follow.
class PlotterTest : public ::testing::Test {
protected:
    // The time stands still until a test advances it, so two saves in a row fall into the same
    // second and names with a time can be compared exactly.
    PlotterTest() : clock(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9))) {}

    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        savedProgram = ProgramFolder;
        // Automatic saves go to "Data/" below this folder, so they land in the temporary
        // directory. The closing slash is needed because "Data/" is appended directly.
        ProgramFolder = PathFromQ(folder.path()) + "/";
        automatic = TFP_Element::AutomaticRefresh();
        // With the automatic refresh off, a change mark stays until a test calls
        // RefreshChangedElements; otherwise ChangeMarked could not be checked reliably.
        TFP_Element::SetAutomaticRefresh(false);
        // Collects the text of reported errors in place of showing them, so a test can demand
        // exactly one report, or none.
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reports.push_back(e.what());
            }
        });
        // Print jobs become PDF files in the temporary folder. The fixture keeps ownership and
        // registers a bare pointer, so TearDown must unregister it before the service is
        // destroyed.
        service = std::make_unique<TPdfPrinterService>(folder.path(), QStringList{"Laser"});
        SetPrinterService(service.get());
        FrontPanelState().ShowMessage = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        };
    }
    void TearDown() override {
        // The element goes first, while the error handler and the printer service it may call are
        // still installed; the refresh after it then runs without this element.
        element.reset();
        TFP_Element::RefreshChangedElements();
        TFP_Element::SetAutomaticRefresh(automatic);
        // The handler and ShowMessage below capture this fixture, so they must not stay installed
        // after it is gone.
        SetApplicationExceptionHandler(nullptr);
        // The hook is process-wide. The preview test leaves one installed, which would otherwise
        // answer the previews of later tests.
        PreviewExecHook() = nullptr;
        SetPrinterService(nullptr);
        FrontPanelState().ShowMessage = nullptr;
        ProgramFolder = savedProgram;
    }

    // The element with a drawing of 200 x 200 pixels (the element less its 1-pixel bevel).
    void MakeElement() {
        element = std::make_unique<TStiftplotter>();
        // 202 less one pixel of bevel on each side gives 200. With the range -10 to 10 the pen
        // position is then 200 * (X + 10) / 20: X = -5 lies at 50, 0 at 100 and 5 at 150.
        element->resize(202, 202);
        element->show();  // offscreen
        // A plain white surface without grid and labels unless a test wants them.
        element->Plot.Look.GridKind = TPlotterLook::kNoGrid;
        // The centre lines would run through the pixel (100, 100) that many tests probe. The
        // picture shows the changed look only once it is cleared, hence the call that follows.
        element->Plot.Look.CentreLineX = element->Plot.Look.CentreLineY = false;
        element->ClearDrawing();
    }
    // The plotter fed by a source on every input; RST high, pen down, red, width 3.
    void Build() {
        src = &h.Add<TTestSource>(TIn::kInputs);
        plotter = &h.Add<TBTStiftplotter>();
        // Output i of the source feeds input i of the plotter, so the TIn names serve as indices
        // on both sides.
        for (int i = 0; i < TIn::kInputs; ++i) h.Connect(*src, i, *plotter, i);
        MakeElement();
        // The link is set in both directions, and before a test starts the run, because the run
        // start already clears the element's drawing.
        element->LinkedComponent = plotter;
        plotter->SetFrontElement(element.get());
        // RST acts on a falling edge, so it has to rest high; 5 is the high level here.
        src->Set(TIn::kReset, 5);
        src->Set(TIn::kDown, 5);
        src->Set(TIn::kRed, 5);
        src->Set(TIn::kWidth, 3);
    }
    // Moves the pen by one simulation step. A line takes two calls: the first brings the pen to
    // the start, the second draws to the end, provided D/U is high.
    void Pen(long double x, long double y) {
        src->Set(TIn::kX, x);
        src->Set(TIn::kY, y);
        h.Step();
    }
    // A red line across the middle, drawn by the element's own pen.
    void DrawLine() {
        // Writes the drawing's fields directly and does not need Build. Y is left alone, so the
        // line crosses the middle only while Y still lies in the centre of its range.
        TPlotterDrawing& d = element->Plot;
        d.Red = 255;
        d.PenWidth = 5;
        d.PenDown = true;
        d.X = -8;
        d.PlotStep();
        d.PlotStep();  // the first step's labels may have wiped the drawing
        d.X = 8;
        d.PlotStep();
        // A failed ASSERT leaves just this helper; the calling test goes on after it.
        ASSERT_EQ(Middle(), kRed);
    }
    // Reads the stored picture, without bevel, marker or a grid in front. In a bitmap from
    // PaintToBitmap the same point lies one pixel further right and down.
    QRgb Pixel(int x, int y) const { return element->Plot.Picture().pixel(x, y); }
    // The middle of the drawing, where DrawLine passes.
    QRgb Middle() const {
        // Follows the current size: (100, 100) for 200 x 200, (150, 75) for 300 x 150.
        const QSize s = element->Plot.Size();
        return element->Plot.Picture().pixel(s.width() / 2, s.height() / 2);
    }
    // Overwrites the first hotkey slot, which keeps the assignment afterwards. Both press and
    // release are sent, because printing acts on the release.
    void Key(uint16_t key, int action) {
        element->Hotkeys[0]->Key = key;
        element->Hotkeys[0]->Action = action;
        element->HotkeyDown(key, 0);
        element->HotkeyUp(key, 0);
    }

    // Language 0 is German. The hint in the saved file names, the printer message and the row
    // captions searched for in the dialog all depend on it.
    test::ScopedLanguage german{0};
    platform::ScopedLocale locale{GermanDates()};
    platform::FakeClock clock;
    // Must be declared after the clock it installs, so that it is built later and taken down
    // before that clock ends.
    platform::ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    std::string savedProgram;
    std::unique_ptr<TPdfPrinterService> service;
    CircuitHarness h;
    // Both pointers stay null until Build; a test that calls just MakeElement must not use them,
    // nor the Pen helper.
    TTestSource* src = nullptr;
    TBTStiftplotter* plotter = nullptr;
    std::unique_ptr<TStiftplotter> element;
    std::vector<std::string> reports;
    std::vector<std::string> messages;
    bool automatic = true;
};

// ---- the component

TEST_F(PlotterTest, ComponentPinsNamesAndCompanion) {
    TBTStiftplotter& plain = h.Add<TBTStiftplotter>();
    EXPECT_EQ(plain.TypeTag, "PLOT");
    EXPECT_EQ(plain.ElementClassName, "TStiftplotter");
    EXPECT_EQ(plain.HelpContext, 18081);
    EXPECT_TRUE(plain.NeedsTick);
    EXPECT_FALSE(plain.HasDialog);
    // The labels are compared by index, so the order of the pins counts as well as their texts.
    // The size is asserted first because the loop indexes Inputs.
    const std::vector<std::string> labels = {"X", "Y", "OX", "OY", "RX", "RY", "D/U",
                                             "PW", "R", "G", "B", "FAD", "CRS", "|RST"};
    ASSERT_EQ(plain.Inputs.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(plain.Inputs[i]->PinLabel, labels[i]);
    EXPECT_TRUE(plain.Outputs.empty());
    const char* names[] = {"Stiftplotter", "Pen plotter", "Plotteur"};
    // The same component is asked again after each switch, so its name has to follow the current
    // language and may not be fixed at construction.
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage l(language);
        EXPECT_EQ(plain.GetTypeName(), names[language]);
    }
    // The companion table must name the same element class as the component's own
    // ElementClassName.
    const TCompanionRow* row = FindCompanion("TBTStiftplotter");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->ElementClass, "TStiftplotter");
    // The body paints without an element.
    QImage body(300, 300, QImage::Format_RGB32);
    QPainter painter(&body);
    plain.Paint(&painter);
}

TEST_F(PlotterTest, RangesFromFactorsAndOffsets) {
    Build();
    struct TCase {
        long double rx, ox, ry, oy;
        long double xMin, xMax, yMin, yMax;
    };
    // The range is -10 * factor - offset to 10 * factor - offset. RX 2 with OX 5 gives -20 - 5 =
    // -25 and 20 - 5 = 15; RY 0.5 with OY -2 gives -5 + 2 = -3 and 5 + 2 = 7. A factor of 0 or NaN
    // counts as 1, since a range of no width could not be mapped to pixels.
    const TCase cases[] = {
        {0, 0, 1, 0, -10, 10, -10, 10},  {1, 0, 0, 0, -10, 10, -10, 10}, {2, 5, 1, 0, -25, 15, -10, 10},
        {1, 5, 1, 0, -15, 5, -10, 10},   {1, 0, kNaN, 0, -10, 10, -10, 10}, {1, 0, 0.5L, -2, -10, 10, -3, 7},
    };
    h.Start();
    for (const TCase& c : cases) {
        src->Set(TIn::kRX, c.rx);
        src->Set(TIn::kOX, c.ox);
        src->Set(TIn::kRY, c.ry);
        src->Set(TIn::kOY, c.oy);
        h.Step();
        const TPlotterDrawing& d = element->Plot;
        // Exact comparison is possible because the factors and offsets used are integers or
        // halves, which have no rounding error in binary.
        EXPECT_EQ(d.XMin, c.xMin) << static_cast<double>(c.rx) << " " << static_cast<double>(c.ox);
        EXPECT_EQ(d.XMax, c.xMax) << static_cast<double>(c.rx) << " " << static_cast<double>(c.ox);
        EXPECT_EQ(d.YMin, c.yMin) << static_cast<double>(c.ry) << " " << static_cast<double>(c.oy);
        EXPECT_EQ(d.YMax, c.yMax) << static_cast<double>(c.ry) << " " << static_cast<double>(c.oy);
    }
    // OX 5, RX 1: X = 0 lies right of the centre, and the labels say so.
    src->Set(TIn::kRY, 1);
    // The last row left RY at 0.5 and OY at -2, so Y needs its plain range again; RX is already 1.
    src->Set(TIn::kOY, 0);
    src->Set(TIn::kOX, 5);
    Pen(0, 0);
    // The range is now -15 to 5, so X = 0 lies at 200 * 15 / 20 = 150; Y = 0 is in the middle at
    // 100.
    EXPECT_EQ(element->Plot.LastPoint(), QPoint(150, 100));
    EXPECT_EQ(element->Plot.Labels[TPlotterDrawing::kXMin], "-15V");
    EXPECT_EQ(element->Plot.Labels[TPlotterDrawing::kXMax], "5V");
}

TEST_F(PlotterTest, PenValuesFromTheInputs) {
    Build();
    struct TCase {
        long double r, g, b, fade, width;
        uint32_t colour;
        int expectedFade, expectedWidth;
    };
    // Colours scale 0 to 5 V to 0 to 255 and are limited at both ends: 6 gives 255, -1 and NaN
    // give 0, and 2.5 gives 127.5, rounded to 128. The parts add up as red + green * 256 + blue *
    // 65536, so 255 + 32768 = 33023. Fade uses the same scale, 1 V giving 51, but ends at 254. The
    // width is rounded and stops at 50: 2.4 becomes 2 and 60 becomes 50.
    const TCase cases[] = {
        {6, 2.5L, 0, 5, 60, 255 + 128 * 256, 254, 50},
        {-1, kNaN, 5, 0, 2.4L, 255u << 16, 0, 2},
        {5, 2.5L, 0, 1, 0, 33023, 51, 0},
    };
    h.Start();
    for (const TCase& c : cases) {
        src->Set(TIn::kRed, c.r);
        src->Set(TIn::kGreen, c.g);
        src->Set(TIn::kBlue, c.b);
        src->Set(TIn::kFade, c.fade);
        src->Set(TIn::kWidth, c.width);
        h.Step();
        EXPECT_EQ(element->Plot.PenColour(), c.colour) << static_cast<double>(c.r);
        EXPECT_EQ(element->Plot.Fade, c.expectedFade);
        EXPECT_EQ(element->Plot.PenWidth, c.expectedWidth);
    }
    // "D/U" lowers the pen, "CRS" shows the marker.
    src->Set(TIn::kDown, 0);
    src->Set(TIn::kCursor, 0);
    h.Step();
    EXPECT_FALSE(element->Plot.PenDown);
    EXPECT_FALSE(element->Plot.MarkerVisible());
    src->Set(TIn::kDown, 5);
    src->Set(TIn::kCursor, 5);
    h.Step();
    EXPECT_TRUE(element->Plot.PenDown);
    EXPECT_TRUE(element->Plot.MarkerVisible());
}

TEST_F(PlotterTest, ResetOnTheFallingEdgeAndAtRunStart) {
    Build();
    h.Start();
    // Run start: a clean surface with the labels of the ranges.
    EXPECT_EQ(element->Plot.Labels[TPlotterDrawing::kYMax], "10V");
    // 0.1 V comes to a fade of about 5. The line is still expected in full red, because fading
    // happens on the display tick and this test runs none.
    src->Set(TIn::kFade, 0.1L);  // no wipe by the labels of the first step
    Pen(-5, 0);
    Pen(5, 0);
    ASSERT_EQ(Pixel(100, 100), kRed);
    // Held high: nothing; going low: cleared.
    src->Set(TIn::kReset, 5);
    // Several steps at a steady high level show that the edge counts, not the level.
    h.Step(3);
    EXPECT_EQ(Pixel(100, 100), kRed);
    src->Set(TIn::kReset, 0);
    h.Step();
    EXPECT_EQ(Pixel(100, 100), kWhite);
    // Low, then high again: no second clear.
    src->Set(TIn::kReset, 5);
    // The rising edge falls into the first of these two steps. If it cleared as well, or if low
    // were remembered as a pending reset, the line would not survive.
    Pen(-5, 0);
    Pen(5, 0);
    EXPECT_EQ(Pixel(100, 100), kRed);
    h.Stop();
    // After the run the drawing stays; the next run starts clean.
    EXPECT_EQ(Pixel(100, 100), kRed);
    // The new run starts with RST still high, so the clearing comes from the run start itself and
    // not from an edge.
    h.Start();
    EXPECT_EQ(Pixel(100, 100), kWhite);
    // The pen must not carry its stroke over, or the first point of the new run would be joined to
    // the last point of the old one.
    EXPECT_FALSE(element->Plot.Stroking());
    EXPECT_TRUE(plotter->PrevReset);
}

TEST_F(PlotterTest, TheDisplayTickFades) {
    Build();
    h.Start();
    src->Set(TIn::kFade, 5);  // 254
    Pen(-5, 0);
    Pen(5, 0);
    ASSERT_EQ(Pixel(100, 100), kRed);
    // This is the display tick; the simulation steps before it left the line in full red.
    RefreshDisplays(h.Main());
    const QRgb faded = Pixel(100, 100);
    // Red is 255 in both the line and the white surface, so just green and blue can show the fade.
    // At the strongest setting one tick must bring them from 0 to almost white; a rounding
    // difference of 1 is allowed.
    EXPECT_GE(qGreen(faded), 254);
    EXPECT_GE(qBlue(faded), 254);
}

// ---- the element

TEST_F(PlotterTest, ElementSetUpAndMenuTexts) {
    TStiftplotter fresh;
    EXPECT_EQ(fresh.size(), QSize(192, 192));
    EXPECT_EQ(fresh.BevelInner(), TFP_Element::bvLowered);
    EXPECT_EQ(fresh.BevelOuter(), TFP_Element::bvNone);
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_EQ(fresh.BorderWidth(), 0);
    EXPECT_EQ(fresh.HintergrundFarbe, 0xFFFFFF);
    // 192 less one pixel of bevel on each side.
    EXPECT_EQ(fresh.Plot.Size(), QSize(190, 190));
    EXPECT_EQ(fresh.HotkeyActions, (std::vector<std::string>{" ---", "= RST", "= SAV", "= PRT", "= CPY"}));
    EXPECT_EQ(fresh.Hotkeys.size(), 10u);
    EXPECT_EQ(fresh.ExportFormat, TStiftplotter::kJpeg);
    EXPECT_EQ(fresh.Print, TPrintFields());
    EXPECT_EQ(fresh.Plot.Look.UnitX, "V");
    EXPECT_EQ(fresh.Plot.Look.GridKind, TPlotterLook::kCartesian);
    EXPECT_EQ(fresh.Plot.Look.GridColour, 0xC0C0C0u);
    // The picture starts as the cleared drawing: the frame in the grid colour.
    EXPECT_EQ(fresh.Plot.Picture().pixel(0, 0), kSilver);

    // Each row holds the hint and then the menu entries from top to bottom. Their order matters
    // beyond the looks: the print test picks its entry by position with kMenuPrint.
    const std::vector<std::vector<std::string>> menus = {
        {"Stiftplotter", "Kopieren", "Reset", "Speichern als...", "Drucken..."},
        {"Pen plotter", "Copy", "Reset", "Save as...", "Print..."},
        {"Plotteur", "Copier", "Reset", "Sauvegarder...", "Imprimer..."},
    };
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage l(language);
        // A new element for each language, because the texts are checked as they stand right after
        // construction.
        TStiftplotter e;
        std::vector<std::string> texts = {e.Hint};
        for (QAction* action : e.Popup->actions()) texts.push_back(ToCp1252(action->text()));
        EXPECT_EQ(texts, menus[std::size_t(language)]) << language;
    }
}

TEST_F(PlotterTest, PaintShowsTheDrawingTheMarkerAndTheGridInFront) {
    MakeElement();
    // MakeElement turned the grid off. The clear draws it into the picture, so it has to come
    // before the line, or it would wipe the trace.
    element->Plot.Look.GridKind = TPlotterLook::kCartesian;
    element->ClearDrawing();
    DrawLine();
    // The picture lies inside the bevel; the grid line at x = round(199 * 10 / 20) = 100 (halves
    // to even) is under the trace.
    QImage shown;
    element->PaintToBitmap(shown);
    // The added 1 skips the bevel. The three points lie on the trace beside a grid line, on the
    // trace where it crosses one, and clear of both.
    EXPECT_EQ(shown.pixel(1 + 60, 1 + 100), kRed);
    EXPECT_EQ(shown.pixel(1 + 100, 1 + 100), kRed);
    EXPECT_EQ(shown.pixel(1 + 65, 1 + 65), kWhite);

    // No clear follows: the flag takes effect at painting alone, which lays the grid over the
    // finished trace and leaves the stored picture as it is.
    element->Plot.Look.GridInFront = true;
    element->PaintToBitmap(shown);
    EXPECT_EQ(shown.pixel(1 + 100, 1 + 100), kSilver);

    // The marker: a circle in the pen's colour around the pen, with a black outline.
    element->Plot.SetMarkerVisible(true);
    element->PaintToBitmap(shown);
    // LastPoint counts in the picture, so the bevel is added here too. The line ended at X = 8,
    // which is 200 * 18 / 20 = 180 in the picture and 181 in the bitmap.
    const QPoint pen = element->Plot.LastPoint() + QPoint(1, 1);
    EXPECT_EQ(shown.pixel(pen - QPoint(3, 0)), 0xFF000000);
    element->Plot.X = 0;
    element->Plot.Y = 5;
    // With the pen up the step moves the marker and draws nothing, so the red found at X = 0, Y =
    // 5, that is (100, 50), must be the marker. The grid line at x = 100 is still in front of the
    // trace, so this also shows that the marker is painted over the grid.
    element->Plot.PenDown = false;
    element->Plot.PlotStep();
    element->PaintToBitmap(shown);
    EXPECT_EQ(shown.pixel(QPoint(1 + 100, 1 + 50)), kRed);
    EXPECT_EQ(shown.pixel(QPoint(1 + 100, 1 + 50) - QPoint(3, 0)), 0xFF000000);
}

TEST_F(PlotterTest, WhatTheStepDrawsIsShownAtTheRefresh) {
    MakeElement();
    // Takes away the marks left by setting the element up, so that later marks come from the
    // steps.
    TFP_Element::RefreshChangedElements();
    element->Plot.Red = 255;
    element->Plot.PenWidth = 1;
    element->Plot.PenDown = true;
    element->Plot.X = -5;
    element->Plot.PlotStep();  // the labels are built (the drawing is wiped)
    TFP_Element::RefreshChangedElements();
    // 200 * 4.99 / 20 = 49.9 rounds to 50, the pixel where X = -5 already put the pen. A step that
    // stays on its pixel must not ask for a repaint.
    element->Plot.X = -5.01L;
    element->Plot.PlotStep();
    EXPECT_FALSE(element->ChangeMarked());
    element->Plot.X = 5;
    element->Plot.PlotStep();
    // The step itself just marks the element; the painting waits for the refresh, which removes
    // the mark.
    EXPECT_TRUE(element->ChangeMarked());
    TFP_Element::RefreshChangedElements();
    EXPECT_FALSE(element->ChangeMarked());
}

TEST_F(PlotterTest, AChangedSizeClearsTheDrawing) {
    MakeElement();
    DrawLine();
    // Setting the size it already has must not cost the drawing.
    element->resize(202, 202);
    QApplication::processEvents();
    EXPECT_EQ(Pixel(100, 100), kRed);
    element->resize(302, 152);
    QApplication::processEvents();
    EXPECT_EQ(element->Plot.Size(), QSize(300, 150));
    EXPECT_EQ(Middle(), kWhite);
    // A wider frame changes the inside too.
    DrawLine();
    // The outer size stays 302 x 152. Three pixels of border on each side take 6 from the 300 x
    // 150 inside, leaving 294 x 144.
    element->SetBorderWidth(3);
    QImage shown;
    element->PaintToBitmap(shown);
    EXPECT_EQ(element->Plot.Size(), QSize(294, 144));
    EXPECT_EQ(Middle(), kWhite);
}

TEST_F(PlotterTest, MenuAndHotkeys) {
    MakeElement();
    DrawLine();
    element->MenuClick(TStiftplotter::kMenuReset);
    EXPECT_EQ(Pixel(100, 100), kWhite);
    DrawLine();
    Key('R', TStiftplotter::kActionReset);
    EXPECT_EQ(Pixel(100, 100), kWhite);

    DrawLine();
    // Emptied before each copy, so the image found afterwards can come from that copy alone.
    QApplication::clipboard()->clear();
    Key('C', TStiftplotter::kActionCopy);
    // Converted because images of different formats do not compare equal, and the clipboard may
    // hand back another format than the picture's.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, element->Plot.Picture());
    QApplication::clipboard()->clear();
    element->MenuClick(TStiftplotter::kMenuCopy);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(200, 200));

    // This test sets no ChooseSaveFile: the key saves under an automatic name without asking.
    Key('S', TStiftplotter::kActionSave);
    EXPECT_TRUE(QFile::exists(FromCp1252(ProgramFolder + "Data/Stiftplotter 12.12.2026 14_05_09.JPG")));

    // "= PRT" prints on the key's release: one page, titled "Plot".
    element->Hotkeys[0]->Key = 'P';
    element->Hotkeys[0]->Action = TStiftplotter::kActionPrint;
    element->HotkeyDown('P', 0);
    EXPECT_TRUE(service->Titles.isEmpty());
    element->HotkeyUp('P', 0);
    ASSERT_EQ(service->Titles.size(), 1);
    EXPECT_EQ(service->Titles[0], QStringLiteral("Plot"));
    EXPECT_EQ(test::PdfPages(service->Files[0]), 1);
    // Without a printer the user is told.
    service->SetHasPrinter(false);
    // The first slot still holds 'P' with the print action. The missing printer arrives as a
    // message to the user and not as a reported error.
    element->HotkeyDown('P', 0);
    element->HotkeyUp('P', 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Drucken|Es ist kein Drucker installiert.");
    EXPECT_TRUE(reports.empty());
}

// ---- files

TEST_F(PlotterTest, SaveAsWritesJpegOrBitmapOfTheSurface) {
    MakeElement();
    DrawLine();
    const std::string jpeg = PathFromQ(folder.filePath("plot.JPG"));
    const std::string bitmap = PathFromQ(folder.filePath("plot.BMP"));
    std::string offered;
    // Takes the place of the file dialog. It captures the name by reference, so changing the
    // string changes the next answer.
    element->ChooseSaveFile = [&]() -> std::optional<std::string> { return offered; };

    offered = jpeg;
    element->MenuClick(TStiftplotter::kMenuSave);
    QImageReader reader(FromCp1252(jpeg));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage readJpeg = reader.read();
    EXPECT_EQ(readJpeg.size(), QSize(200, 200));
    // JPEG changes colours slightly, so the red line is checked within limits; the bitmap below is
    // lossless and can be compared pixel by pixel.
    EXPECT_GT(qRed(readJpeg.pixel(100, 100)), 200);
    EXPECT_LT(qGreen(readJpeg.pixel(100, 100)), 60);

    element->ExportFormat = TStiftplotter::kBitmap;
    offered = bitmap;
    element->SaveAs();
    QImageReader bmpReader(FromCp1252(bitmap));
    EXPECT_EQ(bmpReader.format(), QByteArray("bmp"));
    EXPECT_EQ(bmpReader.read().convertToFormat(QImage::Format_RGB32), element->Plot.Picture());

    // Cancelled: nothing is written.
    element->ChooseSaveFile = [] { return std::optional<std::string>(); };
    element->SaveAs();
    EXPECT_EQ(QDir(folder.path()).entryList({"*.BMP", "*.JPG"}, QDir::Files).size(), 2);
    EXPECT_TRUE(reports.empty());

    // A failed export is reported once; what is at the name stays as it was.
    ASSERT_TRUE(QDir(folder.path()).mkdir("busy.BMP"));
    // A directory already has this name, so no file can be put there and the export has to fail.
    offered = PathFromQ(folder.filePath("busy.BMP"));
    element->ChooseSaveFile = [&]() -> std::optional<std::string> { return offered; };
    element->SaveAs();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("busy.BMP"), std::string::npos) << reports[0];
    EXPECT_TRUE(QFileInfo(FromCp1252(offered)).isDir());
    // Hidden files are listed too, so a temporary file left by the failed export would be found
    // even if its name began with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".tmp").size(), 0);
}

TEST_F(PlotterTest, AutomaticSaveNamesInData) {
    MakeElement();
    const std::string data = ProgramFolder + "Data/";
    ASSERT_FALSE(QDir(FromCp1252(data)).exists());
    // A missing "Data" is created; the time loses its colons.
    EXPECT_EQ(element->AutoSave(), data + "Stiftplotter 12.12.2026 14_05_09.JPG");
    // Within the same second: a name of its own.
    EXPECT_EQ(element->AutoSave(), data + "Stiftplotter 12.12.2026 14_05_09 (2).JPG");
    EXPECT_EQ(element->AutoSave(), data + "Stiftplotter 12.12.2026 14_05_09 (3).JPG");
    // A new second gives a new name, so the number in brackets is dropped again.
    clock.AdvanceMs(1000);
    element->ExportFormat = TStiftplotter::kBitmap;
    EXPECT_EQ(element->AutoSave(), data + "Stiftplotter 12.12.2026 14_05_10.BMP");
    // A hint with a path stays inside "Data".
    element->Hint = "../x";
    EXPECT_EQ(element->AutoSave(), data + ".._x 12.12.2026 14_05_10.BMP");
    // Three JPG and two BMP files. Hidden files must be included, because the name made from the
    // hint "../x" begins with a dot and counts as hidden on Unix.
    EXPECT_EQ(QDir(FromCp1252(data)).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // Had the slash in the hint been kept, the last file would have ended up here, one level above
    // "Data".
    EXPECT_TRUE(QDir(FromCp1252(ProgramFolder)).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(reports.empty());

    // "Data" cannot be made: reported once, nothing written.
    ASSERT_TRUE(QDir(FromCp1252(data)).removeRecursively());
    // A plain file named "Data" blocks the creation of the folder; the real folder had to be
    // removed first. AutoSave then tells of the failure by returning an empty name.
    QFile blocker(FromCp1252(ProgramFolder + "Data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(element->AutoSave(), "");
    EXPECT_EQ(reports.size(), 1u);
}

// A symbolic link in "Data" in the place of the next automatic save (also one that leads nowhere)
// counts as taken: the save goes to the next name, never through the link.
TEST_F(PlotterTest, AnAutomaticSaveNeverWritesThroughALinkInData) {
    MakeElement();
    const std::string data = ProgramFolder + "Data/";
    ASSERT_TRUE(QDir().mkpath(FromCp1252(data)));
    QTemporaryDir elsewhere;
    // This file is never created, so the link leads nowhere. A plain exists check follows links
    // and would call the name free, and a write would then create the file at the far end.
    const QString victim = elsewhere.filePath(QStringLiteral("victim.JPG"));
    ASSERT_TRUE(QFile::link(victim, FromCp1252(data + "Stiftplotter 12.12.2026 14_05_09.JPG")));
    EXPECT_EQ(element->AutoSave(), data + "Stiftplotter 12.12.2026 14_05_09 (2).JPG");
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(reports.empty());
}

// ---- printing

TEST_F(PlotterTest, PrintoutAndPreview) {
    MakeElement();
    DrawLine();
    element->Print.Headline = "Kopf";
    element->Print.CommentLines = {"eins"};
    // The printout in the element's pixels: the drawing at (0, 0) in its own size, the comment
    // below the element.
    QImage page(400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // The headline is printed above the element, at negative y; without the shift it would
        // fall outside the image.
        painter.translate(50, 50);
        element->DrawPrintout(painter);
    }
    EXPECT_EQ(page.pixel(50 + 100, 50 + 100), kRed);
    // Two opposite corners show the frame in the grid colour, so the printed drawing covers
    // exactly 0 to 199 and has no bevel. The next column, 200, is paper again.
    EXPECT_EQ(page.pixel(50 + 0, 50 + 0), kSilver);
    EXPECT_EQ(page.pixel(50 + 199, 50 + 199), kSilver);
    EXPECT_EQ(page.pixel(50 + 200, 50 + 100), kWhite);
    // Counts dark pixels and does not compare glyphs, since their exact shape depends on the font.
    // QRect's right and bottom are inclusive, hence the <= in both loops.
    const auto darkIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
        return n;
    };
    // 202 is the element's outer height, so the comment starts below the whole element and not
    // just below the drawing.
    EXPECT_GT(darkIn(QRect(50, 50 + 202, 60, 12)), 3);   // the comment under the element
    EXPECT_GT(darkIn(QRect(50 + 60, 50 - 18, 80, 14)), 3);  // the headline, centred over it

    // The preview, opened from the element's menu, shows the black-and-white and background boxes
    // with their stored values, disabled: clicks on them change nothing, and their values stay.
    // The centring box clicked and the preview's OK clicked (found while it is open).
    element->Print.BlackWhite = true;
    element->Print.Background = false;
    element->Print.Centred = true;
    bool answered = false;
    QTimer closer;
    closer.setInterval(10);
    // The menu call below does not return while the preview is open, so the timer answers from
    // inside the dialog's own event loop. It fires repeatedly until the dialog is visible, and the
    // flag keeps it from answering twice.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TPreviewDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || answered) return;
        answered = true;
        for (QCheckBox* box : {dialog->CB_SW, dialog->cb_Hintergrund}) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_TRUE(box->isVisible());
            EXPECT_FALSE(box->isEnabled());
            // The two stored values were chosen to differ, true for black-and-white and false for
            // background, so mixed-up boxes would be noticed.
            const bool stored = box == dialog->CB_SW;
            EXPECT_EQ(box->isChecked(), stored);
            // The click goes to the left edge, where the check mark is, because the middle of a
            // wide box may lie beyond its text.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            EXPECT_EQ(box->isChecked(), stored);
        }
        EXPECT_TRUE(dialog->CB_Mitte->isEnabled());
        QTest::mouseClick(dialog->CB_Mitte, Qt::LeftButton, {}, QPoint(6, dialog->CB_Mitte->height() / 2));
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    });
    closer.start();
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), element->Popup->actions().at(TStiftplotter::kMenuPrint)));
    closer.stop();
    // Without this, a preview that never opened would skip the checks inside the timer unnoticed.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(element->Print.BlackWhite);
    EXPECT_FALSE(element->Print.Background);
    EXPECT_FALSE(element->Print.Centred);
    // "Drucken" in the preview prints the job "Plot".
    PreviewExecHook() = [](TPreviewDlg&) { return TPreviewDlg::kPrint; };
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), element->Popup->actions().at(TStiftplotter::kMenuPrint)));
    ASSERT_EQ(service->Titles.size(), 3);  // the two previews' printers, then the job
    EXPECT_EQ(service->Titles[2], QStringLiteral("Plot"));
}

// ---- dialog

TEST_F(PlotterTest, DialogTakesItsRowsOnOkAndClears) {
    MakeElement();
    // 2 is Cancel and 1 is OK. Cancel comes first because it has to leave the element unchanged,
    // so the same element can serve for the second pass.
    for (const int result : {2, 1}) {
        DrawLine();
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            auto* unitX = elemtest::FindRow<TEditProp>(d, "Einheit [X]");
            auto* top = elemtest::FindRow<TCheckProp>(d, "Oben");
            auto* grid = elemtest::FindRow<TComboProp>(d, "Raster");
            auto* front = elemtest::FindRow<TCheckProp>(d, "Raster im Vordergrund");
            auto* centreY = elemtest::FindRow<TCheckProp>(d, "Mittellinie [Y]");
            auto* text = elemtest::FindRow<TColorProp>(d, "Text");
            auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund");
            auto* format = elemtest::FindRow<TComboProp>(d, "Format");
            // Rows are found by their German caption and are null when missing. The dialog is then
            // answered as cancelled, since the lines below would use the null pointers.
            if (!unitX || !top || !grid || !front || !centreY || !text || !background || !format) {
                ADD_FAILURE() << "a row is missing";
                return 2;
            }
            EXPECT_EQ(grid->ComboEditor().Items(), (std::vector<std::string>{"Kein", "Kartesisch", "Polar"}));
            EXPECT_EQ(format->ComboEditor().Items(), (std::vector<std::string>{"JPEG (*.JPG)", "BITMAP (*.BMP)"}));
            EXPECT_NE(elemtest::FindRow<TCheckProp>(d, "Rechts"), nullptr);
            EXPECT_NE(elemtest::FindRow<TCheckProp>(d, "Mittellinie [X]"), nullptr);
            EXPECT_NE(elemtest::FindRow<TEditProp>(d, "Hinweistext"), nullptr);
            unitX->EditEditor().SetText(QStringLiteral("mm"));
            top->CheckEditor().SetChecked(false);
            grid->ComboEditor().SetItemIndex(2);
            front->CheckEditor().SetChecked(true);
            centreY->CheckEditor().SetChecked(false);
            text->ColorEditor().SetColor(0x0000FF);
            background->ColorEditor().SetColor(0x00FFFF);
            format->ComboEditor().SetItemIndex(1);
            return result;
        });
        EXPECT_EQ(element->EditProperties(), result);
        const TPlotterLook& look = element->Plot.Look;
        if (result == 2) {
            // The line drawn before the dialog is still there: Cancel neither takes over the
            // changed rows nor clears.
            EXPECT_EQ(Pixel(100, 100), kRed);
            EXPECT_EQ(look.UnitX, "V");
            EXPECT_EQ(look.GridKind, TPlotterLook::kNoGrid);
            EXPECT_EQ(element->ExportFormat, TStiftplotter::kJpeg);
            continue;
        }
        EXPECT_EQ(look.UnitX, "mm");
        EXPECT_FALSE(look.LabelTop);
        EXPECT_EQ(look.GridKind, TPlotterLook::kPolar);
        EXPECT_TRUE(look.GridInFront);
        EXPECT_FALSE(look.CentreLineY);
        EXPECT_EQ(look.TextColour, 0x0000FFu);
        EXPECT_EQ(element->HintergrundFarbe, 0x00FFFF);
        EXPECT_EQ(element->ExportFormat, TStiftplotter::kBitmap);
        // Cleared in the new background (yellow).
        EXPECT_EQ(Pixel(100, 120), 0xFFFFFF00);
    }
}

// ---- record

TEST_F(PlotterTest, RecordRoundTripsAndReadingClears) {
    MakeElement();
    element->resize(250, 180);
    element->Plot.Look.UnitX = "mm";
    element->Plot.Look.GridInFront = true;
    element->Plot.Look.CentreLineY = false;
    element->Plot.Look.GridKind = TPlotterLook::kPolar;
    element->Plot.Look.TextColour = 0x123456;
    element->Plot.Look.GridColour = 0x654321;
    element->Plot.Look.LabelRight = false;
    element->SetHintergrundFarbe(0x00EEEE);
    element->ExportFormat = TStiftplotter::kBitmap;
    element->Print.Headline = "Kopf";
    element->Print.CommentLines = {"a", "b"};
    element->Print.Zoom = 80;
    element->Plot.X = 0;
    // The labels are built by a step, and the comparison with the copy further down needs them to
    // exist.
    element->Plot.PlotStep();  // the labels
    const QByteArray bytes = fptest::RecordBytes(*element);

    TStiftplotter copy;
    copy.show();
    DrawLine();  // (on the first element)
    copy.Plot.Red = 255;
    copy.Plot.PenDown = true;
    copy.Plot.PenWidth = 9;
    copy.Plot.X = -5;
    copy.Plot.PlotStep();
    // The step is repeated as in DrawLine, because the labels built by the first one may wipe the
    // drawing. The red line is what reading the record has to clear.
    copy.Plot.PlotStep();
    copy.Plot.X = 5;
    copy.Plot.PlotStep();
    ASSERT_EQ(copy.Plot.Picture().pixel(95, 95), kRed);
    ASSERT_TRUE(fptest::ReadRecord(copy, bytes, kFileVersion));
    // Writing the copy again must give the same bytes, which also covers recorded fields that are
    // not compared one by one here.
    EXPECT_EQ(fptest::RecordBytes(copy), bytes);
    EXPECT_EQ(copy.size(), QSize(250, 180));
    EXPECT_EQ(copy.Plot.Size(), QSize(248, 178));
    EXPECT_EQ(copy.Plot.Labels, element->Plot.Labels);
    EXPECT_EQ(copy.Print, element->Print);
    EXPECT_EQ(copy.Plot.Picture().pixel(124, 90), 0xFFEEEE00);  // cleared in the background
    EXPECT_NE(copy.Plot.Picture().pixel(95, 95), kRed);

    // A comment count beyond the bytes left is a read error.
    QByteArray bad = bytes;
    // The search runs from the end and takes the last such pair as the count of the two comment
    // lines "a" and "b". Raising it to 100 keeps the record's length, so reading has to run out of
    // bytes.
    const int at = bad.lastIndexOf(QByteArray("\x02\x02", 2));  // Integer 2 (short int tag, value)
    ASSERT_GT(at, 0);
    bad[at + 1] = 100;
    TStiftplotter refused;
    try {
        fptest::ReadRecord(refused, bad, kFileVersion);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), "Stream-Lesefehler");
    }
}

// A project whose plotter record is broken is not opened; the open one stays.
TEST_F(PlotterTest, AProjectWithABrokenRecordIsNotOpened) {
    fptest::RegisterTestElements();
    insttest::TPanelProjectHooks hooks;
    TProjectFiles files(&hooks);
    TBTStiftplotter* placed = test::PasteFromPalette<TBTStiftplotter>(files.MainBoard(), 1000, 1000);
    ASSERT_NE(placed, nullptr);
    auto* e = dynamic_cast<TStiftplotter*>(placed->FrontElement);
    ASSERT_NE(e, nullptr);
    // An unusual word, so that the record can be found again in the bytes of the saved file; the
    // single comment line below gives the count 1 that is looked for later.
    e->Print.Headline = "PLOTKOPF";
    e->Print.CommentLines = {"z"};
    const std::string good = PathFromQ(folder.filePath("gut.prj"));
    ASSERT_TRUE(files.SaveProject(good).Ok);
    ASSERT_TRUE(files.OpenProject(good).Ok);
    // Opening a project replaces the board, so the component and its element must be fetched
    // again; the earlier pointers belong to the old board.
    placed = test::ObjectsOf<TBTStiftplotter>(files.MainBoard()).at(0);
    e = dynamic_cast<TStiftplotter*>(placed->FrontElement);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Print.Headline, "PLOTKOPF");

    QFile in(FromCp1252(good));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // After the headline: three Booleans, printer index, orientation, then the comment count 1.
    const int at = bytes.indexOf(QByteArray("PLOTKOPF"));
    ASSERT_GT(at, 0);
    // The search starts behind the 8 letters of the headline and takes the first tag 2 with value
    // 1.
    const int count = bytes.indexOf(QByteArray("\x02\x01", 2), at + 8);
    ASSERT_GT(count, at);
    // Tag 4 is followed by four bytes, lowest first, so the number takes 5 bytes in place of 2 and
    // the file grows by 3. The largest positive Integer must be refused as a read error and not
    // lead to an attempt to hold that many lines.
    bytes.replace(count, 2, QByteArray::fromHex("04ffffff7f"));  // Integer 2147483647
    const std::string name = PathFromQ(folder.filePath("schlecht.prj"));
    QFile out(FromCp1252(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_FALSE(files.OpenProject(name).Ok);
    ASSERT_EQ(hooks.Errors.size(), 1u);
    EXPECT_NE(hooks.Errors[0].find("Stream-Lesefehler"), std::string::npos) << hooks.Errors[0];
    EXPECT_EQ(files.ProjectFileName(), good);
    ASSERT_EQ(test::ObjectsOf<TBTStiftplotter>(files.MainBoard()).size(), 1u);
    // The pointers are compared, not just the contents: the board must be the very one from
    // before, not one that was closed and loaded again.
    EXPECT_EQ(test::ObjectsOf<TBTStiftplotter>(files.MainBoard())[0], placed);
    EXPECT_EQ(placed->FrontElement, e);
}

}  // namespace
}  // namespace nemrix
