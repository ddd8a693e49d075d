// The X/Y recorder element offscreen: its set-up, the slots of a plot 200 pixels wide, replacing
// points and what is repainted, resizing, clearing, the pen marker, the stream record, the
// settings keys, the property dialog, hotkeys and the popup menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "common/Watchdog.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/PrinterService.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/ui/DLG_Schreiber_Druckvorschau.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using elemtest::FindRow;
using elemtest::ScopedPresenter;

// The texts of a range row, as the user types them.
void SetRange(TRangeProp* row, const std::string& low, const std::string& high) {
    ASSERT_NE(row, nullptr);
    row->RangeEditor().SetLow(low);
    row->RangeEditor().SetHigh(high);
}

// Runs the pending paints; with `frame` the display refresh first.
void Refresh(bool frame = true) {
    if (frame) TFP_Element::RefreshChangedElements();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class XyRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run the display refresh themselves.
        automatic = TFP_Element::AutomaticRefresh();
        TFP_Element::SetAutomaticRefresh(false);
        element = std::make_unique<TFPXY>();
        // A plot panel 200 pixels wide: the element less its 1-pixel bevel and the 30-pixel y scale.
        element->resize(200 + 30 + 2, 200);
        element->show();  // offscreen
        Refresh();
    }
    void TearDown() override {
        FrontPanelState().ShowMessage = nullptr;
        element.reset();
        TFP_Element::RefreshChangedElements();
        TFP_Element::SetAutomaticRefresh(automatic);
    }

    TGraf& Chart() { return *element->Chart; }
    TRaster& Grid() { return *element->Chart->Raster; }

    test::ScopedLanguage german{0};
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))};
    platform::ScopedClock scopedClock{clock};
    std::unique_ptr<TFPXY> element;
    bool automatic = true;
};

TEST_F(XyRecorderTest, SetUpAsAPlotterNeeds) {
    TFPXY fresh;
    EXPECT_EQ(fresh.size(), QSize(320, 192));
    EXPECT_EQ(fresh.minimumSize(), QSize(115, 92));
    EXPECT_EQ(fresh.BevelOuter(), TFP_Element::bvLowered);
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_EQ(fresh.HintergrundFarbe, 0xFFFFFF);
    EXPECT_FALSE(fresh.BackgroundFollowsPanel);
    EXPECT_EQ(fresh.Hint, "XY-Schreiber");
    EXPECT_EQ(fresh.HotkeyActions, (std::vector<std::string>{" ---", "= RST", "= ADD", "= CPY", "= PRT"}));
    EXPECT_EQ(fresh.Hotkeys.size(), 10u);
    EXPECT_EQ(fresh.YRangeLow, -10.0L);
    EXPECT_EQ(fresh.XRangeHigh, 10.0L);
    EXPECT_EQ(fresh.YUnit, "mA");
    EXPECT_EQ(fresh.XUnit, "mV");

    TGraf& chart = *fresh.Chart;
    EXPECT_FALSE(chart.Framed());
    EXPECT_EQ(chart.geometry(), QRect(1, 1, 318, 190));
    EXPECT_EQ(chart.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(chart.XStrip->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(chart.PlotPanel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(chart.YScale->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(chart.TimeMode, TTimeMode::tmNone);
    EXPECT_EQ(chart.XScale->TimeMode, TTimeMode::tmNone);
    EXPECT_TRUE(chart.Raster->NoZoom);
    ASSERT_EQ(chart.Curves.size(), 1u);
    EXPECT_EQ(chart.Curves[0]->Colour, 0x0000FFu);
    EXPECT_EQ(chart.UnitCaption->text(), "mA");
    EXPECT_EQ(chart.XCaption->text(), "mV");
    EXPECT_DOUBLE_EQ(chart.Raster->XMin, -10);
    EXPECT_DOUBLE_EQ(chart.Raster->YMax, 10);
    EXPECT_DOUBLE_EQ(chart.StartZeit, ToTDateTime(clock.Now()));
    EXPECT_EQ(chart.PrintScale, 0.5);
    EXPECT_EQ(chart.PreviewZoom, 120);
    EXPECT_TRUE(chart.PrintCentred);
    EXPECT_EQ(chart.PrinterIndex, -1);
    EXPECT_EQ(fresh.PenMarker->parentWidget(), chart.PlotPanel);
    EXPECT_EQ(fresh.PenMarker->size(), QSize(8, 8));
    EXPECT_EQ(fresh.SlotCount(), 318 - 30);
    EXPECT_EQ(fresh.Slots.Count(), 0);  // the first point sets the slots up

    // The background setter colours the plot and the y scale too.
    fresh.SetHintergrundFarbe(0x00FFFF);
    EXPECT_EQ(chart.PlotPanel->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(chart.YScale->palette().color(QPalette::Window), QColor(Qt::yellow));

    const struct {
        int language;
        const char* hint;
        std::vector<QString> menu;
    } languages[] = {
        {0, "XY-Schreiber", {"Reset", "", "Eigenschaften...", "", "Drucken...", "Zwischenablage"}},
        {1, "XY-Plotter", {"Reset", "", "Properties...", "", "Print...", "Clipboard"}},
        {2, "Plotteur-XY", {"Reset", "", "Propri\u00e9t\u00e9s...", "", "Imprimer...", "Presse-papiers"}},
    };
    for (const auto& l : languages) {
        test::ScopedLanguage language(l.language);
        TFPXY e;
        EXPECT_EQ(e.Hint, l.hint);
        std::vector<QString> menu;
        for (QAction* a : e.Popup->actions()) menu.push_back(a->isSeparator() ? QString() : a->text());
        EXPECT_EQ(menu, l.menu) << l.language;
    }
}

TEST_F(XyRecorderTest, OnePointPerPixelColumn) {
    ASSERT_EQ(element->SlotCount(), 200);
    EXPECT_EQ(element->ColumnOf(0), 100);
    EXPECT_EQ(element->ColumnOf(10), 200);
    EXPECT_DOUBLE_EQ(element->SlotX(100), 0);

    element->SetPoint(0, 1);
    ASSERT_EQ(element->Slots.Count(), 200);
    EXPECT_TRUE(element->Slots.Occupied(100));
    // The right end of the range has no column: the point is dropped, as one outside the range.
    for (const double x : {10.0, 10.01, -10.5, std::numeric_limits<double>::quiet_NaN()}) element->SetPoint(x, 2);
    EXPECT_EQ(element->CurvePoints().size(), 1u);
    element->SetPoint(-10, 3);
    EXPECT_TRUE(element->Slots.Occupied(0));

    // Two points of one column: the second stays.
    element->SetPoint(0.04, 7);
    ASSERT_EQ(element->CurvePoints().size(), 2u);
    EXPECT_DOUBLE_EQ(element->CurvePoints()[1].X, 0.04);
    EXPECT_EQ(element->CurvePoints()[1].Y, 7);

    // The curve runs from left to right whatever the order of the points.
    element->Clear();
    element->SetPoint(5, 1);
    element->SetPoint(-5, 2);
    const std::vector<TChartPoint>& curve = element->CurvePoints();
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.front().X, -5);
    EXPECT_DOUBLE_EQ(curve.back().X, 5);

    // A y outside the y range is kept as it is; the chart keeps its range.
    element->SetPoint(1, 50);
    EXPECT_EQ(element->CurvePoints()[1].Y, 50);
    EXPECT_DOUBLE_EQ(Grid().YMax, 10);
}

TEST_F(XyRecorderTest, APointMarksThePlotAndTheRefreshDrawsIt) {
    element->SetPoint(1, 1);
    Refresh();
    const long long builds = TFP_Element::PictureBuildCount();
    const long long paints = TFP_Element::PaintCount();
    // Stored and marked: nothing is painted or built before the refresh.
    element->SetPoint(2, 2);
    EXPECT_TRUE(element->ChangeMarked());
    Refresh(false);
    EXPECT_EQ(TFP_Element::PaintCount(), paints);
    EXPECT_EQ(TFP_Element::PictureBuildCount(), builds);
    ASSERT_EQ(Chart().Curves[0]->Points.size(), 1u);
    // The refresh paints the plot, whose curve is built once.
    Refresh();
    EXPECT_GT(TFP_Element::PaintCount(), paints);
    EXPECT_EQ(TFP_Element::PictureBuildCount(), builds + 1);
    EXPECT_EQ(Chart().Curves[0]->Points.size(), 2u);
    // The same y again into an occupied column marks nothing; another y does.
    element->SetPoint(2.02, 2);
    EXPECT_FALSE(element->ChangeMarked());
    element->SetPoint(2.02, 3);
    EXPECT_TRUE(element->ChangeMarked());
    Refresh();
    EXPECT_DOUBLE_EQ(Chart().Curves[0]->Points[1].X, 2.02);
    // A pair at the marker's place marks nothing either.
    element->MovePenMarker(0, 0);
    Refresh();
    element->MovePenMarker(0, 0);
    EXPECT_FALSE(element->ChangeMarked());
}

// The refresh after new points repaints only the columns around them; what the plot then shows
// (the last picture with the repainted part drawn over it) is the picture of a whole repaint, for
// thin and wide pens, the range as set and zoomed in, points inside and outside the view.
TEST_F(XyRecorderTest, ARefreshRepaintsAroundNewPointsWithThePixelsOfAWholeRepaint) {
    QWidget* plot = Chart().PlotPanel;
    const auto whole = [&] {
        QImage image(plot->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        plot->render(&image);
        return image;
    };
    struct Case {
        int penWidth;
        bool zoomed;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{7, false}, Case{12, true}}) {
        SCOPED_TRACE(testing::Message() << "pen " << c.penWidth << (c.zoomed ? " zoomed" : ""));
        element->Clear();
        Chart().Curves[0]->PenWidth = c.penWidth;
        if (c.zoomed) Chart().SetRange(-4, 6, -3, 8);
        Refresh();
        QImage shown = whole();
        std::mt19937 random(static_cast<unsigned>(c.penWidth));
        std::uniform_real_distribution<double> x(-10.5, 10.5), y(-14, 14);
        int partial = 0;
        for (int round = 0; round < 150; ++round) {
            const int points = static_cast<int>(random() % 5);
            for (int i = 0; i < points; ++i) element->SetPoint(x(random), y(random));
            Grid().LastPaintRegion = QRegion();
            Refresh();
            const QRegion painted = Grid().LastPaintRegion;
            if (!painted.isEmpty()) plot->render(&shown, painted.boundingRect().topLeft(), painted);
            if (!painted.isEmpty() && painted.boundingRect().width() < Grid().width()) ++partial;
            ASSERT_EQ(shown, whole()) << "round " << round;
        }
        EXPECT_GT(partial, 50);
    }
}

TEST_F(XyRecorderTest, AResizedPlotStartsAfresh) {
    element->SetPoint(0, 1);
    element->resize(300 + 30 + 2, 200);
    EXPECT_EQ(element->SlotCount(), 300);
    EXPECT_EQ(element->Slots.Count(), 200);
    element->SetPoint(5, 2);
    EXPECT_EQ(element->Slots.Count(), 300);
    ASSERT_EQ(element->CurvePoints().size(), 1u);
    EXPECT_DOUBLE_EQ(element->CurvePoints()[0].X, 5);
    EXPECT_TRUE(element->Slots.Occupied(225));
}

TEST_F(XyRecorderTest, ClearEmptiesThePlotAndRestoresTheRange) {
    for (const auto& clear : std::vector<std::function<void()>>{
             [&] { element->Clear(); }, [&] { element->ClearContent(); }, [&] { element->MenuClick(TFPXY::kReset); }}) {
        element->SetPoint(0, 1);
        Grid().AddComment(10, 10);
        Chart().SetRange(0, 1, 0, 1);
        clear();
        EXPECT_TRUE(element->CurvePoints().empty());
        EXPECT_TRUE(Grid().Comments.empty());
        EXPECT_EQ(element->Slots.Count(), 200);
        EXPECT_DOUBLE_EQ(Grid().XMin, -10);
        EXPECT_DOUBLE_EQ(Grid().YMax, 10);
        EXPECT_DOUBLE_EQ(Chart().XScale->XMax, 10);
    }
}

TEST_F(XyRecorderTest, PenMarkerFollowsThePair) {
    const struct {
        double x, y;
    } pairs[] = {{0, 0}, {-10, 10}, {3.3, -7.1}, {25, -40}};
    for (const auto& p : pairs) {
        element->MovePenMarker(p.x, p.y);
        Refresh();
        EXPECT_EQ(element->PenMarker->pos(), QPoint(Grid().XToPix(p.x) - 2, Grid().YToPix(p.y) - 2)) << p.x;
        EXPECT_EQ(element->PenMarker->size(), QSize(8, 8));
    }
    // The marker keeps to its pair when the view or the size changes.
    element->MovePenMarker(5, 5);
    Chart().SetRange(0, 20, 0, 20);
    element->resize(300, 150);
    Refresh();
    EXPECT_EQ(element->PenMarker->pos(), QPoint(Grid().XToPix(5) - 2, Grid().YToPix(5) - 2));
    EXPECT_EQ(Grid().width(), 300 - 2 - 30);
    // Values without a pixel stay far outside the plot.
    element->MovePenMarker(std::numeric_limits<double>::quiet_NaN(), 1e300);
    Refresh();
    EXPECT_FALSE(Chart().PlotPanel->rect().intersects(element->PenMarker->geometry()));
}

// The record: raw 6-byte reals and short strings, version rules, a rewrite byte for byte.
using fptest::ReadRecord;
using fptest::RecordBytes;

QByteArray BaseRecord(TFPXY& e) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    e.TFP_Element::WriteToStream(&buffer, writer);
    writer.FlushBuffer();
    return buffer.data();
}

// Fields 1 to 8 as a file holds them.
QByteArray Fields1To8(int w, int h, const char* yLow, const char* yHigh, const std::string& yUnit, std::size_t yLength,
                      const char* xLow, const char* xHigh, const std::string& xUnit) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    WriteRawInt16(writer, w);
    WriteRawInt16(writer, h);
    const auto raw = [&](const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        writer.Write(bytes.data(), static_cast<std::size_t>(bytes.size()));
    };
    raw(yLow);
    raw(yHigh);
    WriteRawShortString(writer, yUnit, 10);
    raw(xLow);
    raw(xHigh);
    WriteRawShortString(writer, xUnit, 10);
    writer.FlushBuffer();
    QByteArray bytes = buffer.data();
    bytes[4 + 12] = static_cast<char>(yLength);  // the Y unit's length byte as stored
    return bytes;
}

TEST_F(XyRecorderTest, StreamRecord) {
    // A new element: the ranges -10 … 10 as raw 6-byte reals after the size words.
    const QByteArray defaults = RecordBytes(*element);
    const QByteArray tail = defaults.mid(BaseRecord(*element).size());
    EXPECT_EQ(tail.left(4 + 12).toHex(), QByteArray("e800c800" "8400000000a0" "840000000020"));
    EXPECT_EQ(tail.mid(16, 11), QByteArray("\x02" "mA\0\0\0\0\0\0\0\0", 11));

    element->XRangeLow = 0;
    element->XRangeHigh = 2.5;
    element->YUnit = "Millivolt";
    element->XUnit = "s";
    Grid().GridColour = 0x123456;
    Grid().ZeroColour = 0x654321;
    Chart().SetTextColour(0x0000C0);
    Chart().PrintOffset = QPoint(3, 4);
    Chart().PreviewOffset = QPoint(-5, 6);
    Chart().PreviewZoom = 77;
    Chart().PrintScale = 0.25;
    Chart().Headline = "Kennlinie";
    Chart().PrintBW = true;
    Chart().PrintCentred = false;
    Chart().PrintBackground = true;
    Chart().PrinterIndex = 1;
    Chart().PrintOrientation = 1;
    Chart().CommentLines = {"erste", "zweite"};
    element->SetHintergrundFarbe(0xE0FFFF);
    const QByteArray bytes = RecordBytes(*element);

    TFPXY copy;
    EXPECT_TRUE(ReadRecord(copy, bytes, 255));
    EXPECT_EQ(RecordBytes(copy), bytes);
    EXPECT_EQ(copy.size(), QSize(232, 200));
    EXPECT_EQ(copy.XRangeHigh, 2.5L);
    EXPECT_EQ(copy.Chart->XCaption->text(), "s");
    EXPECT_EQ(copy.Chart->UnitCaption->text(), "Millivolt");
    EXPECT_DOUBLE_EQ(copy.Chart->Raster->XMax, 2.5);
    EXPECT_EQ(copy.Chart->CommentLines, (std::vector<std::string>{"erste", "zweite"}));
    EXPECT_EQ(copy.Chart->PlotPanel->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE0));
    // The text colour of field 11 reaches both captions and both scales.
    EXPECT_EQ(copy.Chart->UnitCaption->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
    EXPECT_EQ(copy.Chart->XCaption->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
    EXPECT_EQ(copy.Chart->XScale->TextColour, 0x0000C0u);
    EXPECT_EQ(copy.Chart->YScale->TextColour, 0x0000C0u);

    // Older records: the base record of version 39 ends with the run-time flag, and the tail
    // with field 8; a unit's length byte above 10 reads 10 characters.
    const auto base39 = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        writer.WriteInteger(int32_t{4});
        writer.WriteBoolean(false);
        writer.WriteInteger(int32_t{-10000});
        WriteRawInt16(writer, 400);
        WriteRawInt16(writer, 250);
        writer.WriteString("alt");
        writer.WriteBoolean(false);
        writer.FlushBuffer();
        return buffer.data();
    }();
    const struct {
        std::size_t yLength;
        const char* yUnit;
    } lengths[] = {{2, "Am"}, {40, "Ampere pro"}, {10, "Ampere pro"}};
    for (const auto& l : lengths) {
        TFPXY old;
        old.Chart->Headline = "bleibt";
        EXPECT_TRUE(ReadRecord(old, base39 + Fields1To8(400, 250, "7f0000000000", "840000000020", "Ampere pro Meter",
                                                        l.yLength, "810000000080", "830000000000", "V"),
                               39));
        EXPECT_EQ(old.YUnit, l.yUnit) << l.yLength;
        EXPECT_EQ(old.XUnit, "V");
        EXPECT_EQ(old.YRangeLow, 0.25L);
        EXPECT_EQ(old.XRangeLow, -1.0L);
        EXPECT_EQ(old.XRangeHigh, 4.0L);
        EXPECT_EQ(old.size(), QSize(400, 250));
        EXPECT_DOUBLE_EQ(old.Chart->Raster->XMin, -1);
        EXPECT_DOUBLE_EQ(old.Chart->Raster->YMin, 0.25);
        // Colours and print settings stay those of a new element.
        EXPECT_EQ(old.Chart->Raster->GridColour, TFPXY().Chart->Raster->GridColour);
        EXPECT_EQ(old.Chart->PrintScale, 0.5);
        EXPECT_EQ(old.Chart->Headline, "bleibt");
        EXPECT_EQ(old.Hint, "alt");
    }
}

TEST_F(XyRecorderTest, SettingsKeys) {
    QTemporaryDir dir;
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("panel.ini"))));
    element->ElementName = "XY1";
    element->YRangeLow = 1;
    element->YRangeHigh = 5;
    element->XRangeLow = -2.5;
    element->XRangeHigh = 100;
    element->YUnit = "bar";
    element->XUnit = "Grad";
    element->SaveSettings(ini, "P");
    EXPECT_TRUE(element->LoadSettings(ini, "P", true));

    TFPXY other;
    other.ElementName = "XY1";
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(other.YRangeLow, 1.0L);
    EXPECT_EQ(other.YRangeHigh, 5.0L);
    EXPECT_EQ(other.XRangeLow, -2.5L);
    EXPECT_EQ(other.XRangeHigh, 100.0L);
    EXPECT_EQ(other.YUnit, "bar");
    EXPECT_EQ(other.Chart->XCaption->text(), "Grad");
    EXPECT_DOUBLE_EQ(other.Chart->Raster->XMax, 100);
    EXPECT_DOUBLE_EQ(other.Chart->Raster->YMin, 1);

    // Units beyond 10 characters are cut; a value the 6-byte real cannot hold keeps the current one.
    ini.WriteString("P.XY1", "yRangeUnit", "Millimeter Hg");
    ini.WriteString("P.XY1", "xRangeHigh", "1e300");
    ini.WriteString("P.XY1", "xRangeLow", "-3");
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(other.YUnit, "Millimeter");
    EXPECT_EQ(other.XRangeHigh, 100.0L);
    EXPECT_EQ(other.XRangeLow, -3.0L);

    ini.DeleteKey("P.XY1", "xRangeUnit");
    EXPECT_FALSE(element->LoadSettings(ini, "P", true));
    EXPECT_TRUE(other.LoadSettings(ini, "P", false));
    EXPECT_EQ(other.XUnit, "Grad");  // a missing key keeps the current value
}

// Ranges far from zero, narrower than their magnitude resolves, reversed or as wide as the 6-byte
// real goes, as a settings file may hold them: the plot, its scales and its page paint with every
// scale and grid walk bounded by the pixels. The watchdog only bounds a hang.
TEST_F(XyRecorderTest, FarRangesPaintInBoundedWalks) {
    QTemporaryDir dir;
    TIniFile ini(PathFromQ(dir.filePath(QStringLiteral("panel.ini"))));
    element->ElementName = "XY1";
    element->SaveSettings(ini, "P");
    const struct {
        const char* name;
        const char *low, *high;
    } rows[] = {
        {"1e25 to its last digit", "1e25", "1.00000000001e25"},
        {"one value", "1e25", "1e25"},
        {"1e13 with a span of 1e10", "1e13", "1.001e13"},
        {"reversed, far below zero", "-1e20", "-1.0000001e20"},
        {"as wide as the real goes", "-1.7e38", "1.7e38"},
        {"tiny values", "1e-38", "2e-38"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        test::TWatchdog watchdog(std::chrono::seconds(120), r.name);
        for (const char* key : {"xRangeLow", "yRangeLow"}) ini.WriteString("P.XY1", key, r.low);
        for (const char* key : {"xRangeHigh", "yRangeHigh"}) ini.WriteString("P.XY1", key, r.high);
        ASSERT_TRUE(element->LoadSettings(ini, "P", false));
        element->SetPoint(static_cast<double>(element->XRangeLow), static_cast<double>(element->YRangeHigh));
        Refresh();
        EXPECT_LE(Chart().XScale->LabelValues().size(), static_cast<std::size_t>(Chart().XScale->width() + 1));
        EXPECT_LE(Chart().YScale->LabelValues().size(), static_cast<std::size_t>(Chart().YScale->height() + 1));
        EXPECT_FALSE(element->grab().toImage().isNull());
        QImage page(1400, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        Chart().PaintToCanvas(painter, TChartCanvasKind::Printer, page.size(), false, true);
    }
}

TEST_F(XyRecorderTest, PropertyDialog) {
    element->SetPoint(1, 1);
    ScopedPresenter presenter([&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.Page().Rows().front()->Caption(), "Bereich X");
        FindRow<TEditProp>(dialog, "Einheit")->EditEditor().SetText(QStringLiteral("Volt"));
        SetRange(FindRow<TRangeProp>(dialog, "Bereich"), "0", "100");
        EXPECT_NE(FindRow<TColorProp>(dialog, "Nulllinien"), nullptr);
        EXPECT_NE(FindRow<TEditProp>(dialog, "Hinweistext"), nullptr);
        return 1;
    });
    EXPECT_EQ(element->EditProperties(), 1);
    EXPECT_EQ(element->XUnit, "Volt");
    EXPECT_EQ(element->XRangeLow, 0.0L);
    EXPECT_EQ(element->XRangeHigh, 100.0L);
    EXPECT_EQ(Chart().XCaption->text(), "Volt");
    EXPECT_DOUBLE_EQ(Grid().XMin, 0);
    EXPECT_DOUBLE_EQ(Grid().XMax, 100);
    EXPECT_TRUE(element->CurvePoints().empty());
    EXPECT_EQ(element->Slots.Count(), 200);
}

TEST_F(XyRecorderTest, PropertyDialogKeepsUnchangedValuesAndRefusesOverflow) {
    element->YRangeHigh = ThroughReal48(3.14159265358979L);
    std::vector<std::string> messages;
    FrontPanelState().ShowMessage = [&](const std::string&, const std::string& text) { messages.push_back(text); };
    {
        ScopedPresenter presenter([](TPropDialog&) { return 1; });
        EXPECT_EQ(element->EditProperties(), 1);
    }
    EXPECT_EQ(element->YRangeHigh, ThroughReal48(3.14159265358979L));
    EXPECT_TRUE(messages.empty());

    element->SetPoint(1, 1);
    element->Hotkeys[0]->Key = 'A';
    // Just beyond the largest 6-byte real (about 1.7014e38) and far beyond it.
    for (const char* bad : {"1e39", "-2e38", "1.71e38"}) {
        ScopedPresenter presenter([&](TPropDialog& dialog) {
            FindRow<TEditProp>(dialog, "Einheit")->EditEditor().SetText(QStringLiteral("Volt"));
            FindRow<TEditProp>(dialog, "Hinweistext")->EditEditor().SetText(QStringLiteral("neu"));
            SetRange(FindRow<TRangeProp>(dialog, "Bereich"), "0", bad);
            return 1;
        });
        messages.clear();
        element->EditProperties();
        ASSERT_EQ(messages.size(), 1u) << bad;
        EXPECT_EQ(messages[0], "Gleitkomma\xFC" "berlauf");
        EXPECT_EQ(element->XUnit, "mV");
        EXPECT_EQ(element->XRangeLow, -10.0L);
        EXPECT_EQ(element->Hint, "XY-Schreiber");
        EXPECT_EQ(element->Hotkeys[0]->Key, 'A');
        EXPECT_EQ(element->CurvePoints().size(), 1u);
    }
    {
        test::ScopedLanguage english(1);
        messages.clear();
        ScopedPresenter presenter([&](TPropDialog& dialog) {
            SetRange(FindRow<TRangeProp>(dialog, "Range"), "1e39", "0");
            return 1;
        });
        element->EditProperties();
        EXPECT_EQ(messages, std::vector<std::string>{"Floating point overflow"});
    }

    // A span the chart refuses (below 1e-15) leaves the chart's range; the slots follow the
    // element's values. A span the 6-byte real rounds away gives no slot at all.
    const struct {
        const char* low;
        const char* high;
        double x;
        int column;
    } spans[] = {{"1e-20", "2e-20", 1.5e-20, 100}, {"1", "1,0000000000001", 1, -1}};
    for (const auto& span : spans) {
        ScopedPresenter presenter([&](TPropDialog& dialog) {
            SetRange(FindRow<TRangeProp>(dialog, "Bereich"), span.low, span.high);
            return 1;
        });
        messages.clear();
        element->EditProperties();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(element->XRangeLow, ThroughReal48(TFP_Element::TextToFloat(span.low))) << span.low;
        EXPECT_DOUBLE_EQ(Grid().XMin, -10) << span.low;
        EXPECT_DOUBLE_EQ(Grid().XMax, 10) << span.low;
        EXPECT_EQ(element->ColumnOf(span.x), span.column) << span.low;
        element->SetPoint(span.x, 1);
        EXPECT_EQ(element->CurvePoints().size(), span.column < 0 ? 0u : 1u) << span.low;
    }

    // A text that is no number ("nan") is 0, as for every other text that is none.
    ScopedPresenter presenter([&](TPropDialog& dialog) {
        SetRange(FindRow<TRangeProp>(dialog, "Bereich"), "-1", "nan");
        return 1;
    });
    messages.clear();
    element->EditProperties();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(element->XRangeLow, -1.0L);
    EXPECT_EQ(element->XRangeHigh, 0.0L);
}

TEST_F(XyRecorderTest, HotkeysAndMenu) {
    QTemporaryDir dir;
    TPdfPrinterService printers(dir.path(), {"Laser"});
    SetPrinterService(&printers);
    int adds = 0;
    for (int i = 0; i < 4; ++i) {
        element->Hotkeys[static_cast<std::size_t>(i)]->Key = static_cast<uint16_t>('A' + i);
        element->Hotkeys[static_cast<std::size_t>(i)]->Action = i + 1;
    }
    const auto press = [&](uint16_t key) {
        element->HotkeyDown(key, 0);
        element->HotkeyUp(key, 0);
    };
    // "= ADD" before the component bound its add event does nothing.
    press('B');
    element->SetOnAdd([&] {
        ++adds;
        element->SetPoint(2, 2);
    });
    press('B');
    EXPECT_EQ(adds, 1);
    ASSERT_EQ(element->CurvePoints().size(), 1u);
    press('A');  // = RST
    EXPECT_TRUE(element->CurvePoints().empty());

    element->SetPoint(-3, 4);
    QApplication::clipboard()->clear();
    press('C');  // = CPY
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), Chart().size());

    // "= PRT" prints one page when the key goes up.
    element->HotkeyDown('D', 0);
    EXPECT_TRUE(printers.Files.isEmpty());
    element->HotkeyUp('D', 0);
    ASSERT_EQ(printers.Files.size(), 1);
    EXPECT_EQ(printers.Titles, QStringList{"Plot"});
    QFile pdf(printers.Files.front());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    // The menu: "Drucken..." opens the preview, "Zwischenablage" copies the picture.
    int previews = 0;
    PreviewExecHook() = [&](TPreviewDlg&) {
        ++previews;
        return TPreviewDlg::kCancel;
    };
    const QList<QAction*> items = element->Popup->actions();
    ASSERT_EQ(items.size(), 6);
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[4]));
    EXPECT_EQ(previews, 1);
    PreviewExecHook() = nullptr;
    QApplication::clipboard()->clear();
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[5]));
    EXPECT_EQ(QApplication::clipboard()->image(), element->Chart->ClipboardPicture());
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[0]));
    EXPECT_TRUE(element->CurvePoints().empty());
    SetPrinterService(nullptr);
}

}  // namespace
}  // namespace nemrix
