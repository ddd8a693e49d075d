// The rotary knob: values from positions and the stepped search, dragging with detent, keys and
// hotkeys, the pointer dot and what a move repaints, the scale, web output, settings, records
// and the dialog; its two components on a circuit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// The circuit components are registered as well as the element classes, since the last test places
// knobs on a circuit.
class PotiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// A new knob has 200 steps over 0 to 100, so one step is 0.5. Setting 3.3 lands on position 6,
// which is 3.0, the step at or below the wish. On the falling range 100 to 0, 30.3 gives position
// 140, because 139 would be 30.5. Values beyond the ends stop at the end position.
TEST_F(PotiTest, SteppedValues) {
    const struct {
        double min, max;
        int start;
        double set;
        int position;
        double value;
    } cases[] = {
        {0, 100, 0, 3.3, 6, 3.0},      {0, 100, 0, 150, 200, 100},   {0, 100, 50, -5, 0, 0},
        {100, 0, 0, 30.3, 140, 30.0},  {100, 0, 100, 30.3, 140, 30.0}, {100, 0, 200, 30.3, 140, 30.0},
    };
    for (const auto& c : cases) {
        TPoti knob;
        // A step that leaves both ends equal is refused. For the falling range the ends therefore
        // go from -1..100 to -1..0 to 100..0; setting the maximum to 0 while the minimum is still
        // 0 would be lost.
        knob.SetMin(-1);  // each end can only be set apart from the other
        knob.SetMax(c.max);
        knob.SetMin(c.min);
        // The search for a value starts from the current position, so the falling rows begin at 0,
        // 100 and 200 and must all arrive at 140.
        knob.SetPosition(c.start);
        knob.SetValue(c.set);
        EXPECT_EQ(knob.Position(), c.position) << c.min << ".." << c.max << " from " << c.start << " set " << c.set;
        EXPECT_NEAR(knob.GetValue(), c.value, 1e-9);
    }
    TPoti falling;
    falling.SetMin(-1);
    falling.SetMax(0);
    falling.SetMin(100);
    THotkey minimum;
    minimum.Action = 1;
    falling.HotkeyAction(&minimum);
    // The minimum is the value at the start of the range, not the smaller number: here 100.
    EXPECT_EQ(falling.GetValue(), 100);
}

TEST_F(PotiTest, Characteristics) {
    TPoti knob;
    knob.SetPosition(100);
    EXPECT_NEAR(knob.GetValue(), 50.0, 1e-12);
    knob.SetCharacteristic(1);
    EXPECT_NEAR(knob.GetValue(), 24.025, 1e-3);
    // Up and Down give the curves on the scale of 200 positions: 48.05 of 200 is 24.025 %, and
    // 151.95 of 200 is 75.975 %. The two curves mirror each other, so their values at the middle
    // add up to 100.
    EXPECT_NEAR(knob.Up(), 48.05, 1e-3);
    knob.SetCharacteristic(2);
    EXPECT_NEAR(knob.GetValue(), 75.975, 1e-3);
    EXPECT_NEAR(knob.Down(), 151.95, 1e-3);
    knob.SetMin(100);  // would leave no range: refused
    EXPECT_EQ(knob.MinWert(), 0);
    // The number of steps is limited to 10 to 1000.
    knob.SetResolution(5000);
    EXPECT_EQ(knob.Resolution(), 1000);
    knob.SetResolution(3);
    EXPECT_EQ(knob.Resolution(), 10);
}

TEST_F(PotiTest, DraggingIsRelativeWithDetent) {
    TPoti knob;
    knob.MouseDownAt(Qt::LeftButton, QPoint(20, 20));
    knob.MouseMoveAt(QPoint(25, 10));  // 10 up and 5 right
    EXPECT_EQ(knob.Position(), 15);
    knob.MouseUpAt(Qt::LeftButton);
    EXPECT_FALSE(knob.Dragging());

    TPoti detent;
    detent.Detent = true;
    // A drag of 20 up from 90 would reach 110, past the middle at 100, where the detent holds the
    // knob.
    detent.SetPosition(90);
    detent.MouseDownAt(Qt::LeftButton, QPoint(20, 30));
    detent.MouseMoveAt(QPoint(20, 10));  // to 110 in one move: rests in the middle
    EXPECT_EQ(detent.Position(), 100);
    // These moves run from y = 5 to y = -9 and the knob stays at rest. The next move, 2 pixels
    // further up, counts from there and gives 102. The travel spent at rest is dropped; the whole
    // path would have given 90 + 41 = 131.
    for (int i = 0; i < 15; ++i) detent.MouseMoveAt(QPoint(20, 5 - i));
    EXPECT_EQ(detent.Position(), 100);
    detent.MouseMoveAt(QPoint(20, -11));
    EXPECT_EQ(detent.Position(), 102);
}

TEST_F(PotiTest, KeysWheelHotkeysAndTheSwallowedPress) {
    TPoti knob;
    knob.KeyDownCode(vk::End);
    EXPECT_EQ(knob.Position(), 200);
    knob.WheelStep(true);
    EXPECT_EQ(knob.Position(), 200);
    knob.KeyDownCode(vk::Next);
    EXPECT_EQ(knob.Position(), 199);
    knob.KeyDownCode(vk::Home);
    knob.WheelStep(false);
    EXPECT_EQ(knob.Position(), 0);
    // The rows build on each other, since they share one knob: action 5 gives 101 because action 3
    // has just gone to the middle. Action 4 goes to the default value 10, which is position 20.
    const struct {
        int action;
        int position;
    } hot[] = {{2, 200}, {3, 100}, {5, 101}, {6, 100}, {1, 0}, {4, 20}};
    knob.DefaultValue = 10;
    for (const auto& h : hot) {
        THotkey hotkey;
        hotkey.Action = h.action;
        knob.HotkeyAction(&hotkey);
        EXPECT_EQ(knob.Position(), h.position) << h.action;
    }
    elemtest::ScopedPresenter cancel([](TPropDialog&) { return 2; });
    knob.EditProperties();
    knob.MouseDownAt(Qt::LeftButton, QPoint(10, 10));  // right after the dialog: swallowed
    EXPECT_FALSE(knob.Dragging());
    // One press is swallowed, not more: the second starts a drag.
    knob.MouseDownAt(Qt::LeftButton, QPoint(10, 10));
    EXPECT_TRUE(knob.Dragging());
}

// Collects the rectangles a change asks to repaint instead of passing them on, so a test can see
// how much of the knob is redrawn.
class TRecordingPoti : public TPoti {
public:
    std::vector<QRect> Rects;

protected:
    void InvalidateRect(const QRect& rect) override { Rects.push_back(rect); }
};

// Paints the whole knob into a white picture of its own size without showing a window. Equal size
// and format let two results be compared directly.
QImage Render(TPoti& knob) {
    QImage image(knob.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    knob.Paint(p);
    return image;
}

TEST_F(PotiTest, DotMovesWithoutRepaintingTheFace) {
    TRecordingPoti knob;
    knob.resize(48, 48);
    EXPECT_EQ(knob.FrameInset(), 2);
    knob.SetPosition(100);
    EXPECT_EQ(knob.DotCentre(), QPoint(24, 15));
    EXPECT_EQ(knob.DotRadius(), 3);
    const QImage before = Render(knob);
    // Going to position 100 has already recorded rectangles; just those of the next move count.
    knob.Rects.clear();
    knob.SetPosition(140);
    // A move asks for two squares, where the dot was and where it goes. With centre (24, 15) and
    // radius 3 the old one starts at (21, 12) and is 2 * 3 + 1 = 7 wide.
    ASSERT_EQ(knob.Rects.size(), 2u);
    EXPECT_EQ(knob.Rects[0], QRect(21, 12, 7, 7));
    EXPECT_EQ(knob.Rects[1].size(), QSize(7, 7));
    // Repainting just the two squares gives the same picture as a fresh render.
    QImage moved = before;
    {
        QPainter p(&moved);
        // The clip limits the paint to the two squares. If any part of the dot lay outside them,
        // the picture would differ from the fresh one.
        p.setClipRegion(QRegion(knob.Rects[0]) + QRegion(knob.Rects[1]));
        knob.Paint(p);
    }
    EXPECT_EQ(moved, Render(knob));
    // Guards against a dot that did not move at all, which would pass the comparison above.
    EXPECT_NE(moved.pixel(24, 15), before.pixel(24, 15));
}

TEST_F(PotiTest, ScaleLines) {
    TPoti knob;
    const auto lines = knob.ScaleLines();
    ASSERT_EQ(lines.size(), 12u);  // the first line and 11 more, one on top of it
    for (const auto& line : lines) EXPECT_TRUE(line.longLine);
    // The two end angles add up to a full turn, 2 * pi, so the scale lies evenly about the top. It
    // spans 4.8 radians.
    EXPECT_NEAR(lines[1].angle, 5.5415926535897932, 1e-12);  // lower left
    EXPECT_NEAR(lines.back().angle, 0.7415926535897932, 1e-12);  // lower right
    // With a spacing of 5, four long lines fit the first line plus numbers 0, 5 and 10 of the
    // eleven.
    knob.ScaleSpacing = 5;
    int longLines = 0;
    for (const auto& line : knob.ScaleLines()) longLines += line.longLine ? 1 : 0;
    EXPECT_EQ(longLines, 4);
    knob.ScaleCharacteristic = 0;
    EXPECT_TRUE(knob.ScaleLines().empty());
}

TEST_F(PotiTest, WebMapAndActions) {
    TPoti knob;
    // Codes 100 to 110 stand for 0 to 100 % in steps of ten, so 105 is half of 200 positions. The
    // codes 99 and 111 just outside change nothing. The map written below has one area for each of
    // the eleven codes.
    knob.WebAction(105);
    EXPECT_EQ(knob.Position(), 100);
    knob.WebAction(99);
    knob.WebAction(111);
    EXPECT_EQ(knob.Position(), 100);
    TWebPage page;
    knob.WriteWebImage(page);
    int areas = 0;
    for (const std::string& line : page) {
        if (line.find("<area shape=\"poly\"") != std::string::npos) ++areas;
    }
    EXPECT_EQ(areas, 11);
    EXPECT_NE(page[page.size() - 2].find("title=\"100%\""), std::string::npos);
    EXPECT_EQ(page.back(), "</map>");
}

TEST_F(PotiTest, SettingsAndRecords) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/p.est").toStdString());
    TPoti knob;
    knob.ElementName = "PT1";
    EXPECT_FALSE(knob.LoadSettings(ini, "MainModul", true));
    knob.SetValue(42);
    knob.SaveSettings(ini, "MainModul");
    // Moved away first, so that the 42 read back can come only from the file.
    knob.SetValue(0);
    EXPECT_TRUE(knob.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(knob.GetValue(), 42);

    knob.SetMin(-10);
    knob.SetResolution(300);
    knob.DefaultValue = 5;
    knob.SetKnobStyle(7);
    knob.Detent = true;
    knob.resize(60, 60);
    const QByteArray bytes = RecordBytes(knob);
    TPoti r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.MinWert(), -10);
    EXPECT_EQ(r.Resolution(), 300);
    EXPECT_EQ(r.KnobStyle(), 7);
    EXPECT_TRUE(r.Detent);
    // The knob read back starts from its default value, 5. With 110 / 300 = 0.3667 per step from
    // -10, position 40 gives 4.6667 and position 41 would already exceed 5.
    EXPECT_NEAR(r.GetValue(), 4.6667, 1e-4);  // the step at or below the default
    EXPECT_EQ(RecordBytes(r), bytes);

    // Version 2 stops after the default value and gives 40 x 40.
    TPoti old;
    // The same bytes hold style 7 and 60 x 60, but a version 2 read leaves them unread, so the
    // style stays 0.
    ReadRecord(old, bytes, 2);
    EXPECT_EQ(old.size(), QSize(40, 40));
    EXPECT_EQ(old.KnobStyle(), 0);
}

TEST_F(PotiTest, DigitalModeAndDialogRows) {
    test::ScopedLanguage german(0);
    TDPoti knob;
    EXPECT_EQ(knob.MinWert(), 0);
    EXPECT_EQ(knob.MaxWert(), 255);
    EXPECT_EQ(knob.Resolution(), 255);
    // Both flags start as true, so the checks for missing rows fail if the presenter is not
    // called.
    bool range = true, resolution = true;
    int help = 0;
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        help = d.HelpContext;
        range = elemtest::FindRow<TRangeProp>(d, "Bereich") != nullptr;
        // Captions are held as code page 1252 bytes; F6 is the o with two dots.
        resolution = elemtest::FindRow<TSpinProp>(d, "Aufl\xF6sung") != nullptr;
        return 2;
    });
    knob.EditProperties();
    EXPECT_EQ(help, 18110);
    EXPECT_FALSE(range);
    EXPECT_FALSE(resolution);
}

TEST_F(PotiTest, Components) {
    test::CircuitHarness h;
    auto& analog = h.Add<TBTPoti>();
    auto& digital = h.Add<TBTDPoti>();
    TPoti knob;
    TDPoti dknob;
    analog.SetFrontElement(&knob);
    digital.SetFrontElement(&dknob);
    knob.SetValue(30);
    dknob.SetValue(200);
    // The second run shows that a new start writes the value again although the knob has not moved
    // since the first.
    for (int run = 0; run < 2; ++run) {
        h.Start();
        analog.Outputs[0]->Value = -1;  // shows whether a step writes
        h.Step();
        EXPECT_EQ(test::CircuitHarness::Out(analog, 0), 30.0L) << run;
        analog.Outputs[0]->Value = -1;
        h.Step();
        EXPECT_EQ(test::CircuitHarness::Out(analog, 0), -1.0L) << run;  // unchanged value: not written
        // 200 is 128 + 64 + 8, so D7, D6 and D3 are high at 5. Output 0 is D7, the highest bit.
        const long double bits[8] = {5, 5, 0, 0, 5, 0, 0, 0};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(test::CircuitHarness::Out(digital, k), bits[k]) << run << " D" << 7 - k;
        h.Stop();
    }
    EXPECT_EQ(digital.Outputs[0]->PinLabel, "D7");
    EXPECT_EQ(digital.Outputs[7]->PinLabel, "D0");
    // The knobs are declared after the harness and go before it, so the components must let go of
    // them here; otherwise they would still point at destroyed knobs.
    analog.SetFrontElement(nullptr);
    digital.SetFrontElement(nullptr);
}

}  // namespace
}  // namespace nemrix
