// The X/Y recorder component on a circuit with its element: falling edges at "|Add" and "|RST",
// unconnected edge inputs, the display tick's pen marker, run start and stop, the "= ADD" hotkey,
// the record of older projects with three inputs, and the symbol.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

enum TSourcePin { kX, kY, kAdd, kRst };

class XyComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        // The tests run the display refresh themselves.
        automatic = TFP_Element::AutomaticRefresh();
        TFP_Element::SetAutomaticRefresh(false);
    }
    void TearDown() override {
        element.reset();
        TFP_Element::RefreshChangedElements();
        TFP_Element::SetAutomaticRefresh(automatic);
    }

    // The component with its element (a plot 200 pixels wide); a source drives the inputs given.
    void Build(std::initializer_list<int> wired = {kX, kY, kAdd, kRst}) {
        // The source first: the recorder sees in a step what the source drives in it.
        src = &h.Add<TTestSource>(4);
        plotter = &h.Add<TBTXY>();
        for (int i : wired) h.Connect(*src, i, *plotter, i);
        src->Set(kAdd, 5);
        src->Set(kRst, 5);
        element = std::make_unique<TFPXY>();
        element->resize(200 + 30 + 2, 200);
        element->show();  // offscreen
        element->LinkedComponent = plotter;
        plotter->SetFrontElement(element.get());
    }
    // One falling edge on a pin of the source (high, low, high again over three steps).
    void Pulse(int pin) {
        src->Set(pin, 0);
        h.Step();
        src->Set(pin, 5);
        h.Step();
    }
    void Pair(double x, double y) {
        src->Set(kX, x);
        src->Set(kY, y);
    }
    const std::vector<TChartPoint>& Curve() { return element->CurvePoints(); }

    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTXY* plotter = nullptr;
    std::unique_ptr<TFPXY> element;
    bool automatic = true;
};

TEST_F(XyComponentTest, PinsNamesAndTable) {
    TBTXY& plain = h.Add<TBTXY>();
    EXPECT_EQ(plain.TypeTag, "XY");
    EXPECT_EQ(plain.ElementClassName, "TFPXY");
    EXPECT_EQ(plain.HelpContext, 18070);
    EXPECT_FALSE(plain.HasDialog);
    EXPECT_TRUE(plain.NeedsTick);
    ASSERT_EQ(plain.Inputs.size(), 4u);
    EXPECT_EQ(plain.Inputs[0]->PinLabel, "Xin");
    EXPECT_EQ(plain.Inputs[1]->PinLabel, "Yin");
    EXPECT_EQ(plain.Inputs[2]->PinLabel, "|Add");
    EXPECT_EQ(plain.Inputs[3]->PinLabel, "|RST");
    EXPECT_TRUE(plain.Outputs.empty());
    const char* names[] = {"X/Y-Schreiber", "X/Y plotter", "Plotteur X/Y"};
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage l(language);
        EXPECT_EQ(plain.GetTypeName(), names[language]);
    }
    const TCompanionRow* row = FindCompanion("TBTXY");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->ElementClass, "TFPXY");
    EXPECT_EQ(row->HelpContext, 18070);
}

TEST_F(XyComponentTest, FallingEdgesAddAndClear) {
    Build();
    h.Start();
    h.Step();
    Pair(0, 4);
    Pulse(kAdd);
    ASSERT_EQ(Curve().size(), 1u);
    EXPECT_DOUBLE_EQ(Curve()[0].X, 0);
    EXPECT_DOUBLE_EQ(Curve()[0].Y, 4);
    // One point per falling edge: the low level that follows and the rising edge add nothing.
    Pair(-5, 1);
    src->Set(kAdd, 0);
    h.Step(3);
    EXPECT_EQ(Curve().size(), 2u);
    src->Set(kAdd, 5);
    h.Step(3);
    EXPECT_EQ(Curve().size(), 2u);
    EXPECT_DOUBLE_EQ(Curve()[0].X, -5);

    Pulse(kRst);
    EXPECT_TRUE(Curve().empty());

    // Both edges in one step: cleared first, then the new point.
    Pair(7, 2);
    element->SetPoint(1, 1);
    src->Set(kAdd, 0);
    src->Set(kRst, 0);
    h.Step();
    ASSERT_EQ(Curve().size(), 1u);
    EXPECT_DOUBLE_EQ(Curve()[0].X, 7);
}

TEST_F(XyComponentTest, UnconnectedEdgeInputsNeverAct) {
    Build({kX, kY});
    h.Start();
    element->SetPoint(1, 1);
    h.Step(5);
    EXPECT_EQ(Curve().size(), 1u);
    EXPECT_TRUE(plotter->PrevAdd);
    EXPECT_TRUE(plotter->PrevReset);
}

TEST_F(XyComponentTest, DisplayTickMovesThePenMarker) {
    Build();
    h.Start();
    TRaster& grid = *element->Chart->Raster;
    for (const auto& [x, y] : {std::pair{2.5, -3.0}, std::pair{-9.0, 9.5}, std::pair{0.0, 0.0}}) {
        Pair(x, y);
        h.Step();
        RefreshDisplays(h.Main());
        TFP_Element::RefreshChangedElements();
        EXPECT_EQ(element->PenMarker->pos(), QPoint(grid.XToPix(x) - 2, grid.YToPix(y) - 2)) << x;
    }
    // The step alone does not move it.
    const QPoint before = element->PenMarker->pos();
    Pair(5, 5);
    h.Step(3);
    TFP_Element::RefreshChangedElements();
    EXPECT_EQ(element->PenMarker->pos(), before);
}

TEST_F(XyComponentTest, RunStartAndStopKeepThePlot) {
    Build();
    element->Hotkeys[0]->Key = 'A';
    element->Hotkeys[0]->Action = TFPXY::kActionAdd;
    // Before the run the hotkey has no add event.
    element->HotkeyDown('A', 0);
    element->HotkeyUp('A', 0);
    EXPECT_TRUE(Curve().empty());
    element->SetPoint(-1, 1);
    h.Start();
    EXPECT_EQ(Curve().size(), 1u);
    // Run start forgot the levels seen: a low level at the first step is no edge.
    EXPECT_FALSE(plotter->PrevAdd);
    src->Set(kAdd, 0);
    h.Step();
    EXPECT_EQ(Curve().size(), 1u);
    src->Set(kAdd, 5);
    h.Step();
    // "= ADD" stores the current pair.
    Pair(3, 3);
    h.Step();
    element->HotkeyDown('A', 0);
    element->HotkeyUp('A', 0);
    ASSERT_EQ(Curve().size(), 2u);
    EXPECT_DOUBLE_EQ(Curve()[1].X, 3);
    h.Stop();
    EXPECT_EQ(Curve().size(), 2u);
}

TEST_F(XyComponentTest, ThreeInputProjectsGetTheResetInput) {
    TBTXY& old = h.Add<TBTXY>();
    old.SetInputCount(3);
    old.Inputs[2]->Inverted = true;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        old.WriteToStream(&buffer, writer);
    }
    for (const int count : {3, 4}) {
        if (count == 4) {
            buffer.close();
            buffer.setData(QByteArray());
            buffer.open(QIODevice::WriteOnly);
            TWriter writer(&buffer);
            TBTXY current;
            current.Inputs[3]->Inverted = true;
            current.WriteToStream(&buffer, writer);
        }
        QBuffer in;
        in.setData(buffer.data());
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        auto copy = NewObject<TBTXY>();
        copy->ReadFromStream(&in, reader, 45);
        ASSERT_EQ(copy->Inputs.size(), 4u) << count;
        EXPECT_EQ(copy->Inputs[3]->PinLabel, "|RST");
        EXPECT_EQ(copy->Inputs[2]->PinLabel, "|Add");
        EXPECT_EQ(copy->Inputs[2]->Inverted, count == 3);
        EXPECT_EQ(copy->Inputs[3]->Inverted, count == 4);
    }
}

TEST_F(XyComponentTest, Symbol) {
    TBTXY& plotter = h.Add<TBTXY>();
    QImage image(3000, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        plotter.Paint(&painter);
    }
    const int cx = BodyCenterX(plotter);
    const int cy = BodyCenterY(plotter);
    EXPECT_EQ(image.pixelColor(cx - 16, cy + 15), QColor(Qt::yellow));       // the curve
    EXPECT_EQ(image.pixelColor(cx - 26, cy), QColor(Qt::black));             // the y axis
    EXPECT_EQ(image.pixelColor(cx, cy + 30), QColor(Qt::black));             // the x axis
    EXPECT_EQ(image.pixelColor(cx + 19, cy + 33), QColor(Qt::black));        // its arrow head
    plotter.SetSelected(true);
    {
        QPainter painter(&image);
        plotter.Paint(&painter);
    }
    EXPECT_EQ(image.pixelColor(cx - 26, cy), QColor(Qt::red));
}

}  // namespace
}  // namespace nemrix
