// The LED bar: levels and zone colours, the rise and fall steps tick by tick, the peak, the LEDs
// it repaints, the LED rectangles, the dialog and the record; its component on a circuit.
#include <gtest/gtest.h>

#include <QBuffer>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/BT_LEDbar.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// The component test creates the bar's component in a circuit, so the components are registered
// along with the element classes.
class LedBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// From 0 % on: a new bar shows nothing before its first tick.
void StartEmpty(TLEDBAR& bar) {
    const int decay = bar.LEDDecay();
    // With a decay of 0 the drop to 0 % takes effect at once, without ticks. The bar's own decay
    // is then put back for the test that follows.
    bar.SetLEDDecay(0);
    bar.SetLEDProzent(0);
    bar.SetLEDDecay(decay);
}

// LEDs are numbered from 1, the 100 % end, up to LEDAnzahl. A held peak counts as lit too, so
// tests that count a falling bar switch the peak off or allow for it.
int LitCount(const TLEDBAR& bar) {
    int lit = 0;
    for (int k = 1; k <= bar.LEDAnzahl(); ++k) lit += bar.Lit(k) ? 1 : 0;
    return lit;
}

// Balken rounds up to whole LEDs, so with ten of them 10 % lights one and 11 % already two. Punkt
// lights a single LED, and none at 0 %.
TEST_F(LedBarTest, LevelsLightTheirLeds) {
    const struct {
        TModus modus;
        int percent;
        int lit;
    } cases[] = {{TModus::Balken, 5, 1},  {TModus::Balken, 10, 1}, {TModus::Balken, 11, 2}, {TModus::Balken, 100, 10},
                 {TModus::Balken, 0, 0},  {TModus::Punkt, 0, 0},   {TModus::Punkt, 37, 1},  {TModus::Punkt, 100, 1}};
    for (const auto& c : cases) {
        TLEDBAR bar;
        // Without decay the level is reached inside the setter, so no ticks are needed before
        // counting.
        bar.SetLEDDecay(0);
        bar.SetLEDModus(c.modus);
        bar.SetLEDProzent(c.percent);
        EXPECT_EQ(LitCount(bar), c.lit) << c.percent << " mode " << int(c.modus);
    }
    // Punkt shows no peak after a fall.
    TLEDBAR dot;
    dot.SetLEDDecay(0);
    dot.SetLEDModus(TModus::Punkt);
    dot.SetLEDProzent(100);
    dot.SetLEDProzent(30);
    EXPECT_EQ(LitCount(dot), 1);
    EXPECT_FALSE(dot.Lit(1));
}

TEST_F(LedBarTest, ZoneColoursAndCount) {
    TLEDBAR bar;
    const uint32_t fromBottom[10] = {0x00FF80, 0x00FF80, 0x00FF80, 0x00FF80, 0x00FFFF,
                                     0x00FFFF, 0x0080FF, 0x0080FF, 0x0000FF, 0x0000FF};
    // LED 10 sits at the 0 % end, so 10 - i walks the table upwards from there. The four zones
    // cover 4, 2, 2 and 2 LEDs.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bar.LedColor(10 - i), fromBottom[i]) << i;
    // The count is limited to 3 at the bottom and 100 at the top, without an error.
    bar.SetLEDAnzahl(2);
    EXPECT_EQ(bar.LEDAnzahl(), 3);
    bar.SetLEDAnzahl(150);
    EXPECT_EQ(bar.LEDAnzahl(), 100);
}

TEST_F(LedBarTest, RiseAndFallStepByTick) {
    TLEDBAR bar;
    StartEmpty(bar);
    bar.SetLEDProzent(100);  // attack 0: at once
    EXPECT_EQ(LitCount(bar), 10);
    // A held peak would stay lit at the top and make each count in the loop one too high.
    bar.SetLEDPeakHold(false);
    bar.SetLEDProzent(0);  // decay 50: one LED per tick
    for (int tick = 1; tick <= 10; ++tick) {
        bar.DecayStep();
        EXPECT_EQ(LitCount(bar), 10 - tick) << tick;
    }
    TLEDBAR big;
    // A long bar falls fast at first and then slower. The steps 10, 9, 8 and 7 fit a tenth of the
    // remaining distance rounded down: 100, 90, 81 and 73 LEDs.
    big.SetLEDAnzahl(100);
    StartEmpty(big);
    big.SetLEDProzent(100);
    big.SetLEDProzent(0);
    int shown = big.Anzeigestufe();
    for (const int expected : {10, 9, 8, 7}) {
        big.DecayStep();
        // The level number counts from the top LED, so it grows while the bar falls and the
        // difference is positive.
        EXPECT_EQ(big.Anzeigestufe() - shown, expected);
        shown = big.Anzeigestufe();
    }
    // A rise with an attack time moves only on its ticks.
    TLEDBAR slow;
    slow.SetLEDAttack(20);
    slow.SetLEDDecay(0);
    slow.SetLEDPeakHold(false);
    // The bar goes to 0 % at once because the decay is 0, while the following rise to 100 % has to
    // wait for AttackStep and then gains one LED per tick.
    slow.SetLEDProzent(0);
    slow.SetLEDProzent(100);
    EXPECT_EQ(LitCount(slow), 0);
    slow.AttackStep();
    EXPECT_EQ(LitCount(slow), 1);
}

// At 50 % LEDs 6 to 10 are lit and the old peak stays at LED 1. At 51 % the level rounds up to six
// LEDs, a rise, so the peak jumps down to the new top at LED 5, although that is far below where
// it was.
TEST_F(LedBarTest, PeakStaysOnAFallAndFollowsTheNextRise) {
    TLEDBAR bar;
    bar.SetLEDDecay(0);
    StartEmpty(bar);
    bar.SetLEDProzent(100);
    bar.SetLEDProzent(50);
    EXPECT_TRUE(bar.Lit(1));  // the peak
    EXPECT_FALSE(bar.Lit(2));
    EXPECT_TRUE(bar.Lit(6));
    bar.SetLEDProzent(51);
    EXPECT_EQ(bar.Spitzenstufe(), 5);
    EXPECT_FALSE(bar.Lit(1));
}

// Keeps the rectangles instead of invalidating the widget, so a test can compare what a refresh
// wants repainted.
class TRecordingBar : public TLEDBAR {
public:
    std::vector<QRect> Rects;

protected:
    void InvalidateRect(const QRect& rect) override { Rects.push_back(rect); }
};

TEST_F(LedBarTest, OnlyChangedLedsAreRepainted) {
    TRecordingBar bar;
    bar.SetLEDDecay(0);
    bar.SetLEDProzent(50);
    // Brings the shown state to 50 % and drops those rectangles, leaving only the change to 60 %
    // in the list. That step lights LED 5 and nothing else.
    TFP_Element::RefreshChangedElements();
    bar.Rects.clear();
    bar.SetLEDProzent(60);
    EXPECT_TRUE(bar.Rects.empty());  // the LEDs are compared at the refresh
    TFP_Element::RefreshChangedElements();
    ASSERT_EQ(bar.Rects.size(), 1u);
    EXPECT_EQ(bar.Rects[0], bar.LEDRect(5));
}

// Ten LEDs on 160 pixels give a pitch of 16, of which 14 are the LED, with one pixel free on each
// side. LED k starts at (k - 1) * 16 + 1, so LED 10 starts at 145; the opposite orientation
// mirrors this.
TEST_F(LedBarTest, LedRectangles) {
    TLEDBAR bar;
    bar.Form = 1;
    bar.resize(16, 160);
    EXPECT_EQ(bar.LEDRect(1), QRect(0, 1, 16, 14));
    EXPECT_EQ(bar.LEDRect(10).top(), 145);
    bar.SetLEDOrientation(TOrientation::LBunten);
    EXPECT_EQ(bar.LEDRect(1).top(), 145);
    bar.Form = 0;  // a circle is centred across the element
    EXPECT_EQ(bar.LEDRect(1), QRect(1, 145, 14, 14));
    bar.SetLEDOrientation(TOrientation::LBrechts);
    bar.resize(160, 16);
    EXPECT_EQ(bar.LEDRect(1), QRect(145, 1, 14, 14));
    bar.SetLEDOrientation(TOrientation::LBlinks);
    EXPECT_EQ(bar.LEDRect(1).left(), 1);
}

// The presenter enters 5 to 5, a range without width, and the bar keeps 0 to 10. The other rows
// are still taken: going from upright to horizontal swaps 16 by 160 into 160 by 16.
TEST_F(LedBarTest, DialogKeepsAnEmptyRangeSwapsTheSizeAndKeepsTheUntouchedDecay) {
    test::ScopedLanguage german(0);
    TLEDBAR bar;
    bar.Von = 0;
    bar.Bis = 10;
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        auto* range = elemtest::FindRow<TRangeProp>(d, "Bereich");
        // A missing row is reported by EXPECT and then skipped, since ASSERT can't be used in a
        // lambda that returns a value.
        EXPECT_NE(range, nullptr);
        if (range != nullptr) {
            range->RangeEditor().SetLow("5");
            range->RangeEditor().SetHigh("5");
        }
        auto* orientation = elemtest::FindRow<TComboProp>(d, "Orientierung");
        EXPECT_NE(orientation, nullptr);
        if (orientation != nullptr) orientation->ComboEditor().SetItemIndex(2);
        return 1;
    });
    EXPECT_EQ(bar.EditProperties(), 1);
    EXPECT_EQ(bar.Von, 0);
    EXPECT_EQ(bar.Bis, 10);
    EXPECT_EQ(bar.size(), QSize(160, 16));
    EXPECT_EQ(bar.LEDOrientation(), TOrientation::LBrechts);
    // The fall time lies beyond its row's bounds and was not changed there.
    EXPECT_EQ(bar.LEDDecay(), 50);
}

// A version-39 record: the element base up to its run-time flag, then the tail without the gap.
QByteArray OldBar(uint8_t form) {
    // The old record is put together from a current one: the base part is cut off the front and
    // replaced by a short header written by hand, and the gap is cut off the end.
    TLEDBAR bar;
    bar.Form = form;
    QBuffer base;
    base.open(QIODevice::ReadWrite);
    {
        TWriter w(&base);
        // The qualified call bypasses the override and writes the base part alone. Its length
        // tells where the bar's own tail begins in the full record.
        bar.TFP_Element::WriteToStream(&base, w);
    }
    QByteArray tail = RecordBytes(bar).mid(base.data().size());
    // The gap takes the last two bytes of the tail. A field added behind it would make this cut
    // the wrong bytes.
    tail.chop(2);
    QBuffer old;
    old.open(QIODevice::ReadWrite);
    {
        TWriter w(&old);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        w.WriteInteger(int32_t{0});
        w.WriteString("");
        w.WriteBoolean(false);
    }
    return old.data() + tail;
}

TEST_F(LedBarTest, RecordsAcrossVersions) {
    TLEDBAR bar;
    bar.SetLEDAnzahl(20);
    bar.Abstand = 3;
    bar.Form = 4;
    bar.SetLEDModus(TModus::Punkt);
    bar.SetLEDAttack(7);
    bar.SetLEDOrientation(TOrientation::LBlinks);
    bar.Von = -5;
    bar.Bis = 5;
    bar.Zones.Zone3Farbe = 0x123456;
    bar.Zones.Grenze2 = 66;
    const QByteArray bytes = RecordBytes(bar);
    TLEDBAR r;
    // The bytes compared below also cover what has no check of its own, such as the zone colour,
    // the zone limit and the range.
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.LEDAnzahl(), 20);
    EXPECT_EQ(r.Abstand, 3);
    EXPECT_EQ(r.LEDAttack(), 7);
    EXPECT_EQ(r.LEDProzent(), 0);  // a loaded bar empties
    EXPECT_EQ(RecordBytes(r), bytes);

    TLEDBAR triangle;
    // An old form 2 loads as form 1 with no gap, while an old circle gets a gap of 2.
    ReadRecord(triangle, OldBar(2), 39);
    EXPECT_EQ(triangle.Form, 1);
    EXPECT_EQ(triangle.Abstand, 0);
    TLEDBAR circle;
    // Set to 9 beforehand, to show that reading replaces the gap even though the old record holds
    // none.
    circle.Abstand = 9;
    ReadRecord(circle, OldBar(0), 39);
    EXPECT_EQ(circle.Abstand, 2);

    // An empty range from a file loads and shows 0 % for any value.
    TLEDBAR empty;
    // With both ends equal there is no width to divide by, so values above and below the range
    // both have to give 0 %.
    empty.Von = 5;
    empty.Bis = 5;
    TLEDBAR e;
    ReadRecord(e, RecordBytes(empty), 45);
    e.SetLEDDecay(0);
    e.SetWert(7);
    EXPECT_EQ(e.LEDProzent(), 0);
    e.SetWert(-7);
    EXPECT_EQ(e.LEDProzent(), 0);
}

// Counts SetWert calls.
// Takes the step's values through its setter, which counts them.
class TCountingBar : public TLEDBAR {
public:
    // Without a track the component has to hand its values to SetWert, where they can be counted.
    TStepValue<TBarTrack>* StepTrack() override { return nullptr; }
    void SetWert(long double value) override {
        // Counts and then passes the value on, so the bar still moves like an ordinary one.
        ++Calls;
        TLEDBAR::SetWert(value);
    }
    int Calls = 0;
};

TEST_F(LedBarTest, ComponentStartsDarkAndPassesChangesOnly) {
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>();
    auto& comp = h.Add<TBTLedBar>();
    h.Connect(src, 0, comp, 0);
    TCountingBar bar;
    bar.LinkedComponent = &comp;
    comp.SetFrontElement(&bar);
    bar.SetLEDAttack(5);
    bar.SetLEDDecay(5);
    src.Set(0, 100);
    h.Start();
    h.Step();
    // Ten ticks fill the bar from empty at one LED each; the two extra ones must change nothing.
    for (int i = 0; i < 12; ++i) bar.AttackStep();
    EXPECT_EQ(LitCount(bar), 10);
    h.Stop();
    // Cleared between the runs, so that only calls of the second run are counted.
    bar.Calls = 0;
    src.Set(0, 50);
    h.Start();  // dark at once, no peak, speeds kept
    EXPECT_EQ(LitCount(bar), 0);
    // Level 11 lies one past the last of the ten LEDs and so means that no peak is shown.
    EXPECT_EQ(bar.Spitzenstufe(), 11);
    EXPECT_EQ(bar.LEDAttack(), 5);
    EXPECT_TRUE(bar.LEDPeakHold());
    // The start may call SetWert itself, so the count is taken after it. Five steps with a
    // constant input may then add just one call.
    const int afterStart = bar.Calls;
    h.Step(5);
    EXPECT_EQ(bar.Calls, afterStart + 1);
    // The bar is destroyed before the harness, so it is detached first and the component keeps no
    // pointer to it.
    comp.SetFrontElement(nullptr);
    EXPECT_EQ(comp.ElementClassName, "TLEDBAR");
    EXPECT_EQ(comp.TypeTag, "LB");
}

}  // namespace
}  // namespace nemrix
