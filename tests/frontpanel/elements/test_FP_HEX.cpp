// The hexadecimal selector and display: stepping and its wrap, the button layout, the drawn digit,
// web map and actions, settings and records; their components on a circuit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/BT_HEX_Display.h"
#include "frontpanel/elements/BT_HEX_Eingabe.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/elements/ui/FP_HEX_Eingabe.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// The selector and the display are registered by different functions, for components and for front
// elements alike. The tests use both kinds, so all four calls are needed.
class HexTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterDisplayComponents();
        RegisterElementClasses();
        RegisterDisplayElements();
    }
};

// The attribute has to be set before show(): Qt then treats the widget as visible and delivers its
// events, but no window appears on the screen.
void Show(QWidget& w) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
}

// LastDrawnChar reports the result of a paint, so the element is painted into an image first. Some
// tests call this only for that paint and drop the result. The cast to a reference throws
// std::bad_cast for an element that has no THexFace.
char DrawnChar(TFP_Element& element) {
    QImage image;
    element.PaintToBitmap(image);
    return dynamic_cast<THexFace&>(element).LastDrawnChar();
}

// HotkeyAction takes a pointer, so callers store the result in a named variable before passing its
// address.
THotkey Hotkey(int action) {
    THotkey hotkey;
    hotkey.Action = action;
    return hotkey;
}

// The mode sets the top digit, 15 in hexadecimal and 9 in decimal, and stepping past either end
// wraps. A default beyond the top is limited, not wrapped: 12 resets to 9 in decimal mode and to
// 12 in hexadecimal mode.
TEST_F(HexTest, SelectorSteppingWrapsInItsMode) {
    enum Op { Up, Down, Max, End, Home, Reset };
    const struct {
        bool decimal;
        int vorgabe;
        int start;
        Op op;
        int expected;
    } cases[] = {
        {false, 0, 15, Up, 0},  {false, 0, 0, Down, 15}, {true, 0, 9, Up, 0},   {true, 0, 0, Down, 9},
        {false, 0, 3, Max, 15}, {true, 0, 3, Max, 9},    {false, 0, 3, End, 15}, {true, 0, 3, End, 9},
        {false, 0, 7, Home, 0}, {true, 12, 3, Reset, 9}, {false, 12, 3, Reset, 12},
    };
    for (const auto& c : cases) {
        THexInput hex;
        // The mode is set before the start digit, so that the digit is taken under the range of
        // its own row.
        hex.SetDecimal(c.decimal);
        hex.Vorgabe = c.vorgabe;
        hex.SetStand(c.start);
        THotkey max = Hotkey(2);
        switch (c.op) {
            case Up: hex.PlusButton().Click(); break;
            case Down: hex.MinusButton().Click(); break;
            case Max: hex.HotkeyAction(&max); break;
            case End: hex.KeyDownCode(vk::End); break;
            case Home: hex.KeyDownCode(vk::Home); break;
            case Reset: hex.ResetToDefault(); break;
        }
        EXPECT_EQ(hex.GetStand(), c.expected) << c.decimal << " " << c.start << " op " << c.op;
    }
    THexInput hex;
    hex.SetStand(15);
    // Actions 4 and 5 step up and down with the same wrap as the buttons: 15 goes to 0 and back to
    // 15. The wheel step after them wraps too.
    THotkey inc = Hotkey(4), dec = Hotkey(5);
    hex.HotkeyAction(&inc);
    EXPECT_EQ(hex.GetStand(), 0);
    hex.HotkeyAction(&dec);
    EXPECT_EQ(hex.GetStand(), 15);
    hex.WheelStep(true);
    EXPECT_EQ(hex.GetStand(), 0);
}

TEST_F(HexTest, ButtonsSitSquareAtTheBottom) {
    THexInput hex;
    // Qt holds back the resize events of a hidden widget, so the element is shown before its
    // layout is checked.
    Show(hex);
    EXPECT_EQ(hex.size(), QSize(27, 41));
    EXPECT_EQ(hex.FrameInset(), 1);
    // The buttons end one frame pixel above the bottom, 29 + 11 = 40 of 41. One pixel separates
    // them, since the left one covers x 2 to 12 and the right one starts at 14.
    EXPECT_EQ(hex.MinusButton().geometry(), QRect(2, 29, 11, 11));
    EXPECT_EQ(hex.PlusButton().geometry(), QRect(14, 29, 11, 11));
    // Height 12 less the frame at top and bottom leaves 10, which is less than the square's 11.
    // The buttons get flatter, but keep their width and x positions.
    hex.resize(27, 12);
    EXPECT_EQ(hex.MinusButton().geometry(), QRect(2, 1, 11, 10));
    EXPECT_EQ(hex.PlusButton().geometry(), QRect(14, 1, 11, 10));
}

// Output 0 carries the highest bit, so digit 11, binary 1011, gives 5, 0, 5, 5. Output 4 carries
// the character as text. The second run repeats the checks to show that a new start writes the
// outputs again.
TEST_F(HexTest, SelectorComponentWritesBitsAndText) {
    test::CircuitHarness h;
    auto& c = h.Add<TBTHexInput>();
    THexInput hex;
    c.SetFrontElement(&hex);
    hex.SetStand(11);
    EXPECT_EQ(DrawnChar(hex), 'B');
    EXPECT_EQ(c.Outputs[4]->PinLabel.str(), "$");
    for (int run = 0; run < 2; ++run) {
        h.Start();
        // The component writes 0 or 5 to this output, so -1 survives only if the step wrote
        // nothing.
        c.Outputs[0]->Value = -1;  // shows whether a step writes
        h.Step();
        const long double bits[4] = {5, 0, 5, 5};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(test::CircuitHarness::Out(c, k), bits[k]) << run << " D" << 3 - k;
        EXPECT_EQ(test::CircuitHarness::OutText(c, 4), "B");
        c.Outputs[0]->Value = -1;
        h.Step();
        EXPECT_EQ(test::CircuitHarness::Out(c, 0), -1.0L) << run;  // unchanged digit: not written
        hex.SetStand(2);
        h.Step();
        EXPECT_EQ(test::CircuitHarness::Out(c, 0), 0.0L);
        EXPECT_EQ(test::CircuitHarness::Out(c, 2), 5.0L);
        EXPECT_EQ(test::CircuitHarness::OutText(c, 4), "2");
        // Puts the digit back before the stop, so the second run meets the same start as the
        // first.
        hex.SetStand(11);
        h.Stop();
    }
    // With only four outputs no text is written.
    auto& four = h.Add<TBTHexInput>();
    // Digit 6 is binary 0110, so output 1 is high and output 3 is low.
    four.SetOutputCount(4);
    THexInput other;
    four.SetFrontElement(&other);
    other.SetStand(6);
    h.Start();
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(four, 1), 5.0L);
    EXPECT_EQ(test::CircuitHarness::Out(four, 3), 0.0L);
    c.SetFrontElement(nullptr);
    four.SetFrontElement(nullptr);
}

// The component remembers in ShownChar which character its symbol shows. DrawLiveState draws only
// when the character differs, and then updates ShownChar, so a second call draws nothing.
TEST_F(HexTest, LiveSymbolRepaintsOnlyANewCharacter) {
    test::CircuitHarness h;
    auto& c = h.Add<TBTHexInput>();
    THexInput hex;
    c.SetFrontElement(&hex);
    c.ShowStates = true;
    hex.SetStand(11);
    DrawnChar(hex);
    const QPoint inBox(BodyCenterX(c) - 24, BodyCenterY(c) + 4);  // in the box, left of the digit
    // Each call paints on a new white image. A white probe pixel therefore means that nothing was
    // drawn, and grey means that the box was filled again.
    const auto live = [&] {
        QImage image(1200, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        c.DrawLiveState(&p);
        return image.pixelColor(inBox);
    };
    {
        QImage image(1200, 1200, QImage::Format_RGB32);
        QPainter p(&image);
        // The full paint records 'B' as the shown character, which is the state the first live
        // call is compared with.
        c.Paint(&p);
    }
    EXPECT_EQ(c.ShownChar, 'B');
    EXPECT_EQ(live(), QColor(Qt::white));  // the character shown: nothing drawn
    hex.SetStand(12);
    DrawnChar(hex);
    EXPECT_EQ(live(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(c.ShownChar, 'C');
    EXPECT_EQ(live(), QColor(Qt::white));
    c.SetFrontElement(nullptr);
}

// Here input k carries bit k, the reverse of the selector's outputs: inputs 0 and 2 high give 1 +
// 4 = 5. Open inputs read high, so an unconnected display shows 15.
TEST_F(HexTest, DisplayFormsTheDigitFromItsInputs) {
    test::CircuitHarness h;
    auto& c = h.Add<TBTHexDisplay>();
    THexDisplay display;
    c.SetFrontElement(&display);
    // A digit other than 0, so that the clearing at the run start can be seen.
    display.SetStand(7);
    h.Start();
    EXPECT_EQ(display.GetStand(), 0);  // run start
    h.Step();
    EXPECT_EQ(display.GetStand(), 15);  // unconnected inputs read high
    EXPECT_EQ(DrawnChar(display), 'F');
    h.Stop();

    auto& src = h.Add<test::TTestSource>(4);
    for (int k = 0; k < 4; ++k) h.Connect(src, k, c, k);
    src.Set(0, 5.0L);
    src.Set(2, 5.0L);
    h.Start();
    h.Step(2);
    EXPECT_EQ(display.GetStand(), 5);
    EXPECT_EQ(DrawnChar(display), '5');
    EXPECT_EQ(c.Inputs[3]->PinLabel.str(), "E3");
    display.SetStand(16);  // no digit: the character drawn last stays
    EXPECT_EQ(DrawnChar(display), '5');
    c.SetFrontElement(nullptr);
}

// The page holds the two buttons, then the whole face, then the closing tag. In an HTML image map
// the first matching area wins, so the face has to come after the buttons it overlaps.
TEST_F(HexTest, SelectorWebMapAndActions) {
    THexInput hex;
    TWebPage page;
    hex.WriteWebImage(page);
    ASSERT_EQ(page.size(), 6u);
    // The right and bottom coordinates lie one past the button: 14 + 11 = 25 and 29 + 11 = 40.
    EXPECT_NE(page[2].find("coords=\"14,29,25,40\""), std::string::npos);
    EXPECT_NE(page[2].find("Action=4\""), std::string::npos);
    EXPECT_NE(page[3].find("coords=\"2,29,13,40\""), std::string::npos);
    EXPECT_NE(page[3].find("Action=5\""), std::string::npos);
    EXPECT_NE(page[4].find("coords=\"0,0,27,41\""), std::string::npos);
    EXPECT_NE(page[4].find("Action=0\""), std::string::npos);
    EXPECT_EQ(page.back(), "</map>");
    hex.SetStand(15);
    hex.WebAction(4);
    EXPECT_EQ(hex.GetStand(), 0);
    hex.WebAction(5);
    EXPECT_EQ(hex.GetStand(), 15);
    // Action 1 is none of the step actions and leaves the digit alone.
    hex.WebAction(1);
    EXPECT_EQ(hex.GetStand(), 15);
}

TEST_F(HexTest, SettingsRecordsAndDialog) {
    test::ScopedLanguage german(0);
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/h.est").toStdString());
    THexInput hex;
    hex.ElementName = "HI1";
    EXPECT_FALSE(hex.LoadSettings(ini, "MainModul", true));
    hex.SetStand(13);
    hex.SaveSettings(ini, "MainModul");
    // Cleared, so that the 13 checked below has to come from the file.
    hex.SetStand(0);
    EXPECT_TRUE(hex.LoadSettings(ini, "MainModul", true));
    EXPECT_TRUE(hex.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(hex.GetStand(), 13);

    // The default differs from the current 13. The element read back shows 4, so the record
    // restores the default and not the last digit.
    hex.Vorgabe = 4;
    hex.SetZeichenFarbe(0x123456);
    hex.SetHintergrundFarbe(0x202020);
    hex.SetDecimal(true);
    const QByteArray bytes = RecordBytes(hex);
    THexInput r;
    ReadRecord(r, bytes, 255);
    EXPECT_TRUE(r.Decimal());
    EXPECT_EQ(r.GetStand(), 4);
    EXPECT_EQ(r.ZeichenFarbe(), 0x123456u);
    EXPECT_EQ(RecordBytes(r), bytes);
    // A version-2 record: element number and transparency, then the tail without the mode.
    QBuffer oldRecord;
    oldRecord.open(QIODevice::WriteOnly);
    {
        TWriter writer(&oldRecord);
        writer.WriteInteger(int32_t{1});
        writer.WriteBoolean(false);
        // The two colours go in as raw 32-bit values, while the numbers around them use the
        // writer's own integer form. Mixing up the two forms would shift the fields behind them.
        WriteRawInt32(writer, 0x00FF00);
        WriteRawInt32(writer, 0);
        writer.WriteInteger(int32_t{4});
    }
    THexInput old;
    ReadRecord(old, oldRecord.data(), 2);  // hexadecimal before version 3
    EXPECT_FALSE(old.Decimal());
    EXPECT_EQ(old.GetStand(), 4);

    THexDisplay display;
    display.SetZeichenFarbe(0x0000FF);
    display.SetHintergrundFarbe(0x00FFFF);
    const QByteArray shown = RecordBytes(display);
    THexDisplay d;
    ReadRecord(d, shown, 255);
    EXPECT_EQ(d.ZeichenFarbe(), 0x0000FFu);
    EXPECT_EQ(RecordBytes(d), shown);

    int help = 0;
    // The captured help number outlives the dialog and is checked afterwards. The row gets
    // EXPECT_NE and an if, because gtest's ASSERT macros can't be used in a function that returns
    // a value.
    elemtest::ScopedPresenter presenter([&](TPropDialog& dialog) {
        help = dialog.HelpContext;
        auto* range = elemtest::FindRow<TComboProp>(dialog, "Bereich");
        EXPECT_NE(range, nullptr);
        if (range != nullptr) range->ComboEditor().SetItemIndex(0);
        return 1;
    });
    THexInput edited;
    // Index 0 selects the decimal mode, whose top digit is 9. The 14 is limited to that and does
    // not wrap.
    edited.SetStand(14);
    edited.EditProperties();
    EXPECT_EQ(help, 18120);
    EXPECT_TRUE(edited.Decimal());
    EXPECT_EQ(edited.GetStand(), 9);  // kept inside the new mode
}

}  // namespace
}  // namespace nemrix
