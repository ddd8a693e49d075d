// The joystick and the thumbwheel: pixel and value mapping, dragging with the detent, auto return,
// the timed web deflection, the knurl's roll, web maps, settings and records; their components on
// a circuit.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/BT_Joystick.h"
#include "frontpanel/elements/BT_Raendel.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Joystick.h"
#include "frontpanel/elements/ui/FP_Raendel.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// The thumbwheel tests share this fixture, so it registers the classes for both elements.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// HotkeyDown and HotkeyUp take a pointer, so the result is kept in a named variable.
THotkey Hotkey(int action) {
    THotkey hotkey;
    hotkey.Action = action;
    return hotkey;
}

// The knob travels from 18 to 78 on both axes, so the middle is 48 and 30 pixels make 100 units.
// Results are rounded to the nearest unit: pixel 19 gives -29 * 100 / 30 = -96.7, hence -97, and
// 49 gives 3.
TEST_F(JoystickTest, PixelsAndValues) {
    TFPJoystick j;
    EXPECT_EQ(j.FrameInset(), 8);
    // The two corner points are packed into rectangles so that one check covers all four limits.
    EXPECT_EQ(QRect(QPoint(j.XLo(), j.YLo()), QPoint(j.XHi(), j.YHi())), QRect(QPoint(18, 18), QPoint(78, 78)));
    const struct {
        QPoint pixel, value;
    } cases[] = {
        {{48, 48}, {0, 0}}, {{19, 78}, {-97, 100}}, {{18, 18}, {-100, -100}}, {{78, 49}, {100, 3}}, {{47, 48}, {-3, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(j.PixelToValue(c.pixel), c.value) << c.pixel.x() << "," << c.pixel.y();
    EXPECT_EQ(j.ValueToPixel(QPoint(-97, 100)), QPoint(19, 78));

    j.SetValue(QPoint(50, -50));
    // Knob pixels count y upwards, widget geometry counts it downwards. The value -50 is y 48 - 15
    // = 33, which in the 96-pixel-high element lies 96 - 33 = 63 from the top. The 15-pixel knob
    // is centred there and so starts at 56.
    EXPECT_EQ(j.KnobPixel(), QPoint(63, 33));
    EXPECT_EQ(j.Knob().geometry(), QRect(56, 56, 15, 15));
    EXPECT_EQ(j.HorizontalLine().geometry(), QRect(18, 63, 60, 1));
    EXPECT_EQ(j.VerticalLine().geometry(), QRect(63, 18, 1, 60));
    EXPECT_EQ(j.ReadValue(), QPoint(50, -50));
    j.PlaceKnob(QPoint(200, -5));  // clamped to the travel
    EXPECT_EQ(j.ReadValue(), QPoint(100, -100));
}

// The mouse point is flipped from top-down to bottom-up: y 52 becomes 96 - 52 = 44, four pixels
// off the middle. With the detent four pixels still snap to 0, while five don't and give -17.
// Without it four pixels give -13.
TEST_F(JoystickTest, DraggingSnapsToTheMiddleWithTheDetent) {
    const struct {
        bool detent;
        QPoint client;  // element client point of the mouse (y counted from the top)
        QPoint value;
    } cases[] = {
        {true, {44, 52}, {0, 0}},  // 4 pixels off both middle lines
        {true, {43, 53}, {-17, -17}},
        {false, {44, 52}, {-13, -13}},
        {true, {78, 18}, {100, 100}},
    };
    for (const auto& c : cases) {
        TFPJoystick j;
        j.Detent = c.detent;
        // Moves count only between KnobDown and KnobUp, as the last check of this test shows with
        // a move that has no press before it.
        j.KnobDown(Qt::LeftButton);
        j.KnobMoveTo(c.client);
        EXPECT_EQ(j.ReadValue(), c.value) << c.detent << " " << c.client.x() << "," << c.client.y();
        j.KnobUp(Qt::LeftButton);
        EXPECT_FALSE(j.Dragging());
    }
    TFPJoystick j;
    j.KnobMoveTo(QPoint(78, 18));  // not dragging
    EXPECT_EQ(j.ReadValue(), QPoint(0, 0));
}

// Output 2 carries x, output 1 carries y, and output 0 is high only while the mouse holds the
// knob. Auto return goes to the default point, here (20, -40), and not to the middle.
TEST_F(JoystickTest, AutoReturnAndMovementOutput) {
    test::CircuitHarness h;
    auto& c = h.Add<TBTJoyst>();
    TFPJoystick j;
    c.SetFrontElement(&j);
    j.AutoReturn = true;
    j.Vorgabe = QPoint(20, -40);
    j.ResetToDefault();
    h.Start();

    j.KnobDown(Qt::LeftButton);
    j.KnobMoveTo(QPoint(78, 18));
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(c, 2), 100.0L);
    EXPECT_EQ(test::CircuitHarness::Out(c, 1), 100.0L);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 5.0L);  // MOV while the knob is held
    j.KnobUp(Qt::LeftButton);
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(c, 2), 20.0L);
    EXPECT_EQ(test::CircuitHarness::Out(c, 1), -40.0L);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 0.0L);

    THotkey west = Hotkey(5);
    j.HotkeyDown(&west);
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(c, 2), -100.0L);
    // The direction sets both axes, so y goes to 0 and doesn't keep the -40 of the default point.
    EXPECT_EQ(test::CircuitHarness::Out(c, 1), 0.0L);
    EXPECT_EQ(test::CircuitHarness::Out(c, 0), 0.0L);  // hotkeys move without MOV
    j.HotkeyUp(&west);
    EXPECT_EQ(j.ReadValue(), QPoint(20, -40));
    // Action 2 is not a direction. Its release must not trigger the auto return, even though that
    // is switched on.
    THotkey reset = Hotkey(2);
    j.SetValue(QPoint(100, 100));
    j.HotkeyUp(&reset);  // no direction: stays
    EXPECT_EQ(j.ReadValue(), QPoint(100, 100));

    // With auto return off, releasing a direction leaves the knob where it is.
    j.AutoReturn = false;
    THotkey northEast = Hotkey(10);
    j.HotkeyDown(&northEast);
    j.HotkeyUp(&northEast);
    EXPECT_EQ(j.ReadValue(), QPoint(100, 100));
    c.SetFrontElement(nullptr);
}

TEST_F(JoystickTest, WebDeflectionLastsAtLeast250Ms) {
    // The second base lies 256 ms before the 32-bit tick count wraps. The first deflection is over
    // after 251 ms, still before the wrap; the second begins there and runs 400 ms, so its end is
    // judged across the wrap.
    for (const uint64_t base : {uint64_t{1000}, uint64_t{0xFFFFFF00}}) {  // also across the 32-bit wrap
        // The fake clock is installed before the joystick exists, so the times it takes come from
        // this clock.
        platform::FakeClock clock;
        platform::ScopedClock scoped(clock);
        clock.SetTickBase(base);
        TFPJoystick j;
        j.AutoReturn = true;
        // Web actions 100 to 124 number a five by five grid row by row from the top left: 100 is
        // (-100, 100), 112 the middle and 124 the bottom right.
        j.WebAction(100);  // top-left cell
        EXPECT_EQ(j.ReadValue(), QPoint(-100, 100));
        // At exactly 250 ms the deflection still holds. One millisecond later a read ends it, but
        // that read still returns the deflected value, so a reader sees each deflection at least
        // once.
        clock.AdvanceMs(250);
        EXPECT_EQ(j.ReadValue(), QPoint(-100, 100)) << base;
        clock.AdvanceMs(1);
        EXPECT_EQ(j.ReadValue(), QPoint(-100, 100)) << base;  // the read that ends it still sees it
        EXPECT_EQ(j.ReadValue(), QPoint(0, 0)) << base;
        EXPECT_FALSE(j.WebDeflected());

        // Without auto return the deflection still ends after its time, but the knob stays at the
        // clicked corner.
        j.AutoReturn = false;
        j.WebAction(124);  // bottom-right cell
        clock.AdvanceMs(400);
        EXPECT_EQ(j.ReadValue(), QPoint(100, -100));
        EXPECT_FALSE(j.WebDeflected());
        EXPECT_EQ(j.ReadValue(), QPoint(100, -100));
    }
    TFPJoystick j;
    j.WebAction(112);
    EXPECT_EQ(j.ReadValue(), QPoint(0, 0));
    j.SetValue(QPoint(50, 50));
    j.WebAction(99);  // no cell
    EXPECT_EQ(j.ReadValue(), QPoint(50, 50));
    TWebPage page;
    j.WriteWebImage(page);
    // 25 cells plus two lines before them and one after. A cell is 96 / 5 = 19.2 pixels wide with
    // rounded edges, so the first ends at 19 and the last starts at 77.
    ASSERT_EQ(page.size(), 28u);
    EXPECT_NE(page[2].find("coords=\"0,0,19,19\""), std::string::npos);
    EXPECT_NE(page[2].find("Action=100\""), std::string::npos);
    EXPECT_NE(page[26].find("coords=\"77,77,96,96\""), std::string::npos);
    EXPECT_NE(page[26].find("Action=124\""), std::string::npos);
}

TEST_F(JoystickTest, SettingsAndRecords) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/j.est").toStdString());
    TFPJoystick j;
    j.ElementName = "JST1";
    j.SetValue(QPoint(-30, 70));
    j.SaveSettings(ini, "MainModul");
    // Moved away from the saved point, so the load has to bring it back.
    j.SetValue(QPoint(0, 0));
    EXPECT_TRUE(j.LoadSettings(ini, "MainModul", true));
    EXPECT_TRUE(j.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(j.ReadValue(), QPoint(-30, 70));
    // The section name joins module and element name with a dot. One missing coordinate is enough
    // to make the check fail.
    ini.DeleteKey("MainModul.JST1", "ValueY");
    EXPECT_FALSE(j.LoadSettings(ini, "MainModul", true));

    j.Vorgabe = QPoint(10, 100);
    j.Detent = false;
    j.AutoReturn = true;
    j.SetKnobColor(0x00FF00);
    j.resize(120, 100);
    const QByteArray bytes = RecordBytes(j);
    TFPJoystick r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.size(), QSize(120, 100));
    // The margin of 18 stays when the element grows: 120 - 18 = 102.
    EXPECT_EQ(r.XHi(), 102);
    EXPECT_EQ(r.ReadValue(), QPoint(10, 100));  // at the default point
    EXPECT_FALSE(r.Detent);
    EXPECT_TRUE(r.AutoReturn);
    EXPECT_EQ(r.KnobColor(), 0x00FF00u);
    EXPECT_EQ(RecordBytes(r), bytes);

    // The snapshot shows the knob.
    QImage snapshot;
    r.PaintToBitmap(snapshot);
    // Three pixels off the centre on each axis is still well inside the 15-pixel knob.
    const QPoint knob = r.Knob().geometry().center() + QPoint(3, 3);
    EXPECT_EQ(snapshot.pixelColor(knob), QColor(0, 0xFF, 0));
}

// ---- the thumbwheel

TEST_F(JoystickTest, ThumbwheelNotchesBecomeClockPulses) {
    // Each notch waits in StepQueue and is played as one pulse on output 0, six steps high and six
    // steps low. Output 1 carries the direction meanwhile, high for up.
    test::CircuitHarness h;
    auto& c = h.Add<TBTRaendel>();
    TFPRaendel wheel;
    c.SetFrontElement(&wheel);
    EXPECT_EQ(c.Outputs[0]->PinLabel.str(), "|CLK");
    EXPECT_EQ(c.Outputs[1]->PinLabel.str(), "U/D");
    wheel.StepUp();  // turned while no run is on: dropped
    h.Start();
    // All five notches are queued before the first step. They take 5 * 12 = 60 of the 64 steps, so
    // four low steps remain at the end.
    for (int k = 0; k < 5; ++k) wheel.WheelStep(true);
    std::string clk, ud;
    for (int step = 0; step < 64; ++step) {
        h.Step();
        // The levels are 0 and 5, so 2.5 separates them.
        clk += test::CircuitHarness::Out(c, 0) >= 2.5L ? '1' : '0';
        ud += test::CircuitHarness::Out(c, 1) >= 2.5L ? '1' : '0';
    }
    const std::string pulse = "111111000000";
    EXPECT_EQ(clk, pulse + pulse + pulse + pulse + pulse + "0000");
    EXPECT_EQ(ud.substr(0, 60), std::string(60, '1'));
    EXPECT_TRUE(wheel.StepQueue().empty());
    h.Stop();

    h.Start();
    wheel.StepUp();
    wheel.StepDown();
    wheel.StepUp();
    std::string levels;
    // One sample every six steps falls on the last high and the last low step of each pulse. Three
    // notches of 12 steps fill the 36 exactly, giving a letter and a dash for each.
    for (int step = 0; step < 36; step += 6) {
        h.Step(6);
        levels += test::CircuitHarness::Out(c, 0) >= 2.5L ? (test::CircuitHarness::Out(c, 1) >= 2.5L ? 'U' : 'D') : '-';
    }
    EXPECT_EQ(levels, "U-D-U-");
    c.SetFrontElement(nullptr);
}

// The knurl has five phases, 0 to 4. Upright, a step up lowers the phase and wraps from 0 to 4;
// horizontally it raises it. No component empties the queue here, so its length counts the notches
// so far.
TEST_F(JoystickTest, ThumbwheelKnurlRollsAndTurns) {
    TFPRaendel wheel;
    EXPECT_EQ(wheel.FrameInset(), 2);
    EXPECT_EQ(wheel.Knurl().geometry(), QRect(2, 2, 12, 28));
    std::string phases;
    for (int k = 0; k < 6; ++k) {
        wheel.StepUp();  // upright: rolls backwards
        phases += std::to_string(wheel.Phase());
    }
    EXPECT_EQ(phases, "432104");
    wheel.StepDown();
    EXPECT_EQ(wheel.Phase(), 0);

    // Dragging: one notch per move event, whatever the distance.
    wheel.KnurlDown(Qt::LeftButton, QPoint(5, 20));
    EXPECT_TRUE(wheel.Held());
    // The first move goes up and gives one notch, the second doesn't change the position and gives
    // none, the third goes down and gives one. With the seven earlier steps that makes nine, the
    // two new ones at index 7 and 8.
    wheel.KnurlMoveTo(QPoint(5, 2));
    wheel.KnurlMoveTo(QPoint(5, 2));
    wheel.KnurlMoveTo(QPoint(5, 9));
    wheel.KnurlUp(Qt::LeftButton);
    EXPECT_FALSE(wheel.Dragging());
    ASSERT_EQ(wheel.StepQueue().size(), 9u);
    EXPECT_EQ(wheel.StepQueue()[7].Direction, 1);
    EXPECT_EQ(wheel.StepQueue()[8].Direction, 0);

    test::ScopedLanguage german(0);
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        // Ticking the row also turns the element, so its 16 by 32 becomes 32 by 16.
        if (auto* check = elemtest::FindRow<TCheckProp>(d, "Waagerecht")) check->CheckEditor().SetChecked(true);
        return 1;
    });
    wheel.EditProperties();
    EXPECT_TRUE(wheel.Waagerecht());
    EXPECT_EQ(wheel.size(), QSize(32, 16));
    EXPECT_TRUE(wheel.IgnoreNextPress());
    wheel.KnurlDown(Qt::LeftButton, QPoint(3, 3));  // right after the dialog: swallowed
    EXPECT_FALSE(wheel.Dragging());
    const int before = wheel.Phase();
    // The phase is compared relative to its earlier value, since the steps above have already
    // moved it.
    wheel.StepUp();  // horizontal: rolls forwards
    EXPECT_EQ(wheel.Phase(), (before + 1) % 5);

    TWebPage page;
    // Lying down, the right half turns up and the left half down. The first area is the up one.
    wheel.WriteWebImage(page);
    ASSERT_EQ(page.size(), 5u);
    EXPECT_NE(page[2].find("coords=\"16,0,32,16\""), std::string::npos);
    EXPECT_NE(page[2].find("title=\"UP\""), std::string::npos);
    EXPECT_NE(page[3].find("coords=\"0,0,16,16\""), std::string::npos);
    // Earlier notches are still queued, so only the growth by one is checked.
    const std::size_t queued = wheel.StepQueue().size();
    wheel.WebAction(5);
    EXPECT_EQ(wheel.StepQueue().size(), queued + 1);
    EXPECT_EQ(wheel.StepQueue().back().Direction, 0);

    // Upright, the same two areas become the upper and the lower half.
    TFPRaendel upright;
    page.clear();
    upright.WriteWebImage(page);
    EXPECT_NE(page[2].find("coords=\"0,0,16,16\""), std::string::npos);
    EXPECT_NE(page[3].find("coords=\"0,16,16,32\""), std::string::npos);
}

TEST_F(JoystickTest, ThumbwheelRecords) {
    TFPRaendel wheel;
    wheel.SetKnurlColor(0x112233);
    wheel.SetWaagerecht(true);
    const QByteArray bytes = RecordBytes(wheel);
    TFPRaendel r;
    ReadRecord(r, bytes, 255);
    EXPECT_TRUE(r.Waagerecht());
    // The record is written after the turn, and reading it back must not swap the sides a second
    // time.
    EXPECT_EQ(r.size(), QSize(32, 16));
    EXPECT_EQ(r.KnurlColor(), 0x112233u);
    EXPECT_EQ(RecordBytes(r), bytes);
}

}  // namespace
}  // namespace nemrix
