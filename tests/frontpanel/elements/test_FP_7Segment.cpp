// The seven-segment display: the digit's geometry, segments driven from a circuit (what the
// element shows, what is rebuilt and repainted, the board symbol), run start, the dialog's colours
// and the record.
#include <gtest/gtest.h>

#include <QPainter>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_7Segment.h"
#include "frontpanel/ui/LcdDisplay.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// Checks a seven-segment display by driving seven voltages into a circuit component and reading
// the result back as pixels. Circuit wires a source to the component and attaches a front element;
// Set changes the voltages, a harness step carries them through, and Shown turns the painted
// element into a string of seven characters in the order a to g. Tests compare such strings, along
// with rebuild and repaint counters, so inputs must be set before the step and the step must run
// before the reading.
class SevenSegmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDisplayComponents();
        RegisterDisplayElements();
    }
};

// Element points inside segments a … g of the default 32 x 64 digit (28 x 60 at (2, 2), lines 8).
constexpr QPoint kProbes[7] = {{16, 5}, {26, 17}, {26, 47}, {16, 59}, {5, 47}, {5, 17}, {16, 32}};
const QColor kLit(0, 0xFF, 0), kUnlit(0, 0x80, 0);

// A pixel that has neither the expected lit colour nor kUnlit gives '?', so a wrong colour or
// shifted geometry fails the comparison instead of passing as a dark segment.
std::string Shown(T7Segment& element, const QColor& lit = kLit) {
    QImage image;
    element.PaintToBitmap(image);
    std::string segments;
    for (const QPoint& p : kProbes) {
        const QColor c = image.pixelColor(p);
        segments += c == lit ? '1' : (c == kUnlit ? '0' : '?');
    }
    return segments;
}

struct Circuit {
    test::CircuitHarness h;
    test::TTestSource& src = h.Add<test::TTestSource>(7);
    TBT7Segment& c = h.Add<TBT7Segment>();
    T7Segment element;
    Circuit() {
        for (int k = 0; k < 7; ++k) h.Connect(src, k, c, k);
        c.SetFrontElement(&element);
        element.setAttribute(Qt::WA_DontShowOnScreen);
        element.show();
    }
    // Detaches the element while both sides still exist; members are destroyed in reverse order,
    // so the element goes before the harness.
    ~Circuit() { c.SetFrontElement(nullptr); }
    // Needs seven characters, the first for segment a; the voltages reach the display only with a
    // later step.
    void Set(const char* bits) {
        for (int k = 0; k < 7; ++k) src.Set(k, bits[k] == '1' ? 5.0L : 0.0L);
    }
};

TEST_F(SevenSegmentTest, DigitFillsTheElement) {
    T7Segment element;
    EXPECT_EQ(element.FrameInset(), 0);
    EXPECT_EQ(element.Display().DigitWidth(), 28);
    EXPECT_EQ(element.Display().DigitHeight(), 60);
    EXPECT_EQ(element.Display().DigitLineWidth(), 8);
    EXPECT_EQ(element.Display().NumDigits(), 1);
    element.SetBevelOuter(TFP_Element::bvLowered);
    element.SetBorderWidth(2);
    element.Relayout();
    EXPECT_EQ(element.Display().DigitWidth(), 22);
    EXPECT_EQ(element.Display().DigitHeight(), 54);
    EXPECT_EQ(element.Display().DigitLineWidth(), 7);
    // The inset of 3 on each side leaves 32 - 6 = 26 by 64 - 6 = 58; the digit then keeps its
    // margin of 4 in total, giving 22 by 54.
    EXPECT_EQ(element.Display().geometry(), QRect(3, 3, 26, 58));
}

TEST_F(SevenSegmentTest, SegmentsFollowTheInputsWithOneRebuildPerChange) {
    Circuit k;
    EXPECT_EQ(k.c.Inputs[6]->PinLabel.str(), "g");
    k.Set("1110000");
    k.h.Start();
    k.h.Step();
    EXPECT_EQ(Shown(k.element), "1110000");  // a "7"
    // Both baselines are taken after Shown has painted, so the steps with unchanged inputs must
    // add nothing to them.
    const int builds = k.element.Display().BuildCount(0);
    const int repaints = k.element.RepaintCount();
    k.h.Step(100);
    EXPECT_EQ(k.element.Display().BuildCount(0), builds);
    EXPECT_EQ(k.element.RepaintCount(), repaints);
    k.Set("1111111");
    k.h.Step();
    EXPECT_EQ(Shown(k.element), "1111111");
    // Four segments, d to g, changed in the same step, yet the digit is rebuilt once.
    EXPECT_EQ(k.element.Display().BuildCount(0), builds + 1);
    EXPECT_EQ(k.element.RepaintCount(), repaints + 1);
    k.h.Stop();

    // The next run starts dark although the last one left segments lit.
    k.h.Start();
    // The source still drives all seven inputs high and no step has run yet, so the dark digit
    // comes from Start itself.
    EXPECT_EQ(Shown(k.element), "0000000");
    k.h.Stop();
}

TEST_F(SevenSegmentTest, BoardSymbolShowsTheLitSegmentsLive) {
    Circuit k;
    k.Set("1110000");
    k.h.Start();
    k.h.Step();
    const int cx = BodyCenterX(k.c), cy = BodyCenterY(k.c);
    const QPoint strokes[7] = {{cx, cy - 78}, {cx + 31, cy - 42}, {cx + 31, cy + 30}, {cx, cy + 66},
                               {cx - 31, cy + 30}, {cx - 31, cy - 42}, {cx, cy - 6}};
    const auto symbol = [&] {
        QImage image(1200, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        k.c.Paint(&p);
        p.end();
        std::string lit;
        // Anything but the lit green counts as '0', so this cannot tell a dark segment from the
        // background.
        for (const QPoint& s : strokes) lit += image.pixelColor(s) == QColor(0, 0xFF, 0) ? '1' : '0';
        return lit;
    };
    EXPECT_EQ(symbol(), "0000000");  // live display off
    k.c.ShowStates = true;
    EXPECT_EQ(symbol(), "1110000");
}

TEST_F(SevenSegmentTest, DialogColoursShowAtTheNextRebuild) {
    test::ScopedLanguage german(0);
    Circuit k;
    k.Set("1000000");
    k.h.Start();
    k.h.Step();
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        auto* lit = elemtest::FindRow<TColorProp>(d, "Segment [H]");
        EXPECT_NE(lit, nullptr);
        // The lambda returns a value, which rules out ASSERT_NE, hence the explicit null check.
        // The colour has red in its low byte: 0x0000FF is read back below as QColor(0xFF, 0, 0).
        if (lit != nullptr) lit->ColorEditor().SetColor(0x0000FF);
        return 1;
    });
    k.element.EditProperties();
    EXPECT_EQ(Shown(k.element), "1000000");  // still the old colour
    // Switching on segment b forces the rebuild, after which segment a, lit all along, must show
    // the new colour too.
    k.Set("1100000");
    k.h.Step();
    EXPECT_EQ(Shown(k.element, QColor(0xFF, 0, 0)), "1100000");
    k.h.Stop();
}

TEST_F(SevenSegmentTest, RecordRewritesAndAppliesTheColours) {
    T7Segment element;
    element.Display().SetLightOnColor(0x00FFFF);
    element.Display().SetLightOffColor(0x202020);
    element.resize(40, 80);
    const QByteArray bytes = RecordBytes(element);
    T7Segment r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.size(), QSize(40, 80));
    EXPECT_EQ(r.Display().DigitHeight(), 76);
    EXPECT_EQ(r.Display().LightOnColor(), 0x00FFFF);
    EXPECT_EQ(r.Display().LightOffColor(), 0x202020);
    // Writing the restored element again must give identical bytes, which also covers recorded
    // fields not compared above.
    EXPECT_EQ(RecordBytes(r), bytes);
}

}  // namespace
}  // namespace nemrix
