// The luminous bar: its size snapping, the pixel of a level, the zones and the dot on an
// offscreen render, the dialog's range rule and the record; its component on a circuit.
#include <gtest/gtest.h>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "frontpanel/elements/BT_Leuchtbalken.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

class LuminousBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// Shown on the offscreen platform: a shown widget takes its resize at once.
void Show(TLeuchtbalken& bar) {
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.show();
}

// The colour at a row of the bar's middle column ($00BBGGRR).
uint32_t At(const TLeuchtbalken& bar, int row) {
    const QRgb c = bar.Picture().pixel(7, row);
    return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

TEST_F(LuminousBarTest, SizeSnapsAndLevelsMapToPixels) {
    TLeuchtbalken bar;
    Show(bar);
    bar.resize(16, 162);
    EXPECT_EQ(bar.height(), 161);
    EXPECT_EQ(bar.FrameInset(), 0);
    EXPECT_EQ(bar.PercentToPixel(50), 80);
    EXPECT_EQ(bar.PercentToPixel(100), 1);
    EXPECT_EQ(bar.PercentToPixel(0), 160);
    bar.SetLEDOrientation(TOrientation::LBunten);
    EXPECT_EQ(bar.PercentToPixel(100), 160);
}

TEST_F(LuminousBarTest, ZonesOnTheRender) {
    const uint32_t grey = 0x808080, z1 = 0x00FF80, z2 = 0x00FFFF, z3 = 0x0080FF, z4 = 0x0000FF;
    const struct {
        int percent;
        int row;
        uint32_t colour;
    } cases[] = {
        {0, 10, grey},   {0, 130, grey},  {100, 10, z4},   {100, 40, z3},   {100, 70, z2},
        {100, 130, z1},  {40, 96, z1},    {40, 94, grey},  {41, 95, z2},    {41, 98, z1},
    };
    for (const auto& c : cases) {
        TLeuchtbalken bar;
        Show(bar);
        bar.resize(16, 161);
        bar.SetLEDDecay(0);
        bar.SetLEDProzent(c.percent);
        EXPECT_EQ(At(bar, c.row), c.colour) << c.percent << " % at row " << c.row;
    }
    // The raster every 4 pixels.
    TLeuchtbalken bar;
    Show(bar);
    bar.resize(16, 161);
    bar.SetLEDProzent(100);
    EXPECT_EQ(At(bar, 9), 0xC0C0C0u);
}

TEST_F(LuminousBarTest, DotTakesTheColourOfTheNewLevel) {
    TLeuchtbalken bar;
    Show(bar);
    bar.resize(16, 161);
    bar.SetLEDModus(TModus::Punkt);
    bar.SetLEDProzent(100);
    bar.SetLEDProzent(30);  // a slow fall
    bar.DecayStep();
    const int y = bar.Anzeigepixel();
    ASSERT_LT(y, bar.PercentToPixel(80));  // still in the top zone's place
    EXPECT_EQ(At(bar, y - 1), 0x00FF80u);
    EXPECT_EQ(At(bar, 2), 0x808080u);  // the old line is gone
}

TEST_F(LuminousBarTest, DialogKeepsARangeThatIsNone) {
    test::ScopedLanguage german(0);
    TLeuchtbalken bar;
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        auto* range = elemtest::FindRow<TRangeProp>(d, "Bereich");
        EXPECT_NE(range, nullptr);
        if (range != nullptr) {
            range->RangeEditor().SetLow("8");
            range->RangeEditor().SetHigh("3");
        }
        return 1;
    });
    bar.EditProperties();
    EXPECT_EQ(bar.Von, 0);
    EXPECT_EQ(bar.Bis, 100);
    // The fall time lies beyond its row's bounds and was not changed there.
    EXPECT_EQ(bar.LEDDecay(), 50);
}

TEST_F(LuminousBarTest, RecordRoundTrips) {
    TLeuchtbalken bar;
    bar.SetLEDOrientation(TOrientation::LBrechts);
    bar.resize(81, 20);
    bar.SetLEDModus(TModus::Punkt);
    bar.SetLEDAttack(3);
    bar.Von = 1;
    bar.Bis = 2;
    bar.Zones.Zone1Farbe = 0x010203;
    const QByteArray bytes = RecordBytes(bar);
    TLeuchtbalken r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.size(), QSize(81, 20));
    EXPECT_EQ(r.LEDOrientation(), TOrientation::LBrechts);
    EXPECT_EQ(r.LEDAttack(), 3);
    EXPECT_EQ(RecordBytes(r), bytes);
}

TEST_F(LuminousBarTest, ComponentEmptiesTheBarAtStart) {
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& comp = h.Add<TBTLeuchtbalken>();
    h.Connect(src, 0, comp, 0);
    TLeuchtbalken bar;
    Show(bar);
    bar.resize(16, 161);
    bar.LinkedComponent = &comp;
    comp.SetFrontElement(&bar);
    src.Set(0, 100);
    h.Start();
    h.Step();
    EXPECT_EQ(bar.Anzeigepixel(), 1);
    h.Stop();
    h.Start();
    EXPECT_EQ(bar.Anzeigepixel(), 160);
    EXPECT_EQ(bar.LEDDecay(), 50);
    comp.SetFrontElement(nullptr);
    EXPECT_EQ(comp.TypeTag, "LE");
}

}  // namespace
}  // namespace nemrix
