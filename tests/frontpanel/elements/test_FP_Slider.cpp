// The slider: its geometry and value mapping, steps, dragging with detent, orientation, web
// output, the dialog's whole-number rules, records and settings; its two components.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <set>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/Bt_dslid.h"
#include "frontpanel/elements/Bt_slide.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_Slider.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"
#include "uikit/ui/KitFill.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// SetUp runs before every test, so both registration calls are repeated within one run and have to
// tolerate that. They come first because the tests build components and elements right away.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// The attribute must be set before show(): the widget then goes through Qt's normal show handling
// without a window appearing. TDSlider is passed here too.
void Show(TSlider& s) {
    s.setAttribute(Qt::WA_DontShowOnScreen);
    s.show();
}

TEST_F(SliderTest, GeometryAndValues) {
    TSlider s;
    Show(s);
    EXPECT_EQ(s.size(), QSize(32, 160));
    EXPECT_EQ(s.FrameInset(), 2);
    // Positions are pixels along the track, counted from its low end. A length of 160 gives 11 to
    // 160 - 11 = 149, a travel of 138.
    EXPECT_EQ(s.PLo(), 11);
    EXPECT_EQ(s.PHi(), 149);
    s.SetWert(100);
    // The position is the value scaled to the travel and rounded: with a range of 0 to 255, 100 *
    // 138 / 255 = 54.1, so 11 + 54 = 65. Reading back, 54 * 255 / 138 = 99.8, which rounds to 100.
    EXPECT_EQ(s.Stellung(), 65);
    EXPECT_EQ(s.Wert(), 100);
    s.SetWert(1000);
    EXPECT_EQ(s.Stellung(), 149);
    s.GanzWert = false;
    std::set<double> values;
    // The sweep runs past both ends on purpose. Positions outside 11 to 149 are clamped, so the
    // set holds one value for each of the 149 - 11 + 1 = 139 positions. Without whole-number
    // rounding no two of them coincide.
    for (int p = 0; p < 200; ++p) {
        s.SetStellung(p);
        values.insert(s.Wert());
    }
    EXPECT_EQ(values.size(), 139u);
    // An empty range reads the low end.
    s.SetMaxWert(7);
    s.SetMinWert(7);
    EXPECT_EQ(s.Wert(), 7);
}

TEST_F(SliderTest, StepsKeysAndHotkeys) {
    TSlider s;
    Show(s);
    s.SetMaxWert(10);
    s.SetWert(3);
    s.Step(true);
    // With a range of 10 one unit covers 13.8 pixels, so a step has to move by a whole unit; a
    // single pixel would still round to 3.
    EXPECT_EQ(s.Wert(), 4.0);
    s.SetMaxWert(1000);
    const int before = s.Stellung();
    s.Step(true);
    // With a range of 1000 a unit is about 0.14 pixels, too little to move the knob, so the step
    // goes one pixel instead.
    EXPECT_EQ(s.Stellung(), before + 1);
    THotkey centre;
    centre.Action = 3;
    s.HotkeyAction(&centre);
    // Action 3 centres the knob: the low end 11 plus half the travel of 138.
    EXPECT_EQ(s.Stellung(), 11 + 69);
    s.KeyDownCode(vk::End);
    EXPECT_EQ(s.Stellung(), 149);
    s.KeyDownCode(vk::Home);
    EXPECT_EQ(s.Stellung(), 11);
}

TEST_F(SliderTest, DraggingJumpsToTheMouseAndRestsInTheMiddle) {
    TSlider s;
    Show(s);
    s.KnobDown(Qt::LeftButton);
    s.KnobMove(QPoint(16, 160 - 40));
    // A vertical slider counts from the bottom, so y = 120 means position 40. The expected value
    // takes the round trip through the value because the knob rests where a whole number lies, not
    // at the raw mouse position.
    EXPECT_EQ(s.Stellung(), s.ValueToPosition(s.PositionToValue(40)));
    s.Detent = true;
    // The move from 40 to 120 passes the middle, so the detent holds the knob at 80 instead of
    // following the mouse.
    s.KnobMove(QPoint(16, 160 - 120));  // across the middle (80)
    EXPECT_EQ(s.Stellung(), 80);
    // The detent swallows ten further moves, however far the mouse goes; the next one frees the
    // knob. Changing that count breaks this loop and the check after it.
    for (int i = 0; i < 10; ++i) s.KnobMove(QPoint(16, 10));
    EXPECT_EQ(s.Stellung(), 80);
    s.KnobMove(QPoint(16, 160 - 120));
    EXPECT_EQ(s.Stellung(), s.ValueToPosition(s.PositionToValue(120)));
    s.KnobUp(Qt::LeftButton);
    EXPECT_FALSE(s.Dragging());
}

TEST_F(SliderTest, OrientationAndResizeKeepTheValue) {
    TSlider s;
    Show(s);
    s.SetWert(100);
    s.SetSenkrecht(false);
    EXPECT_EQ(s.size(), QSize(160, 32));
    EXPECT_EQ(s.Knob().size(), QSize(10, 26));
    EXPECT_EQ(s.Wert(), 100);
    // The value is read back from a pixel position, so a resize can shift it by rounding. 102
    // survives travels of 138 and 218 (positions 66 and 98), while 100 would land on 96 in the
    // longer track and read 99.
    s.SetWert(102);  // a value both track lengths hold
    s.resize(240, 32);
    EXPECT_EQ(s.Wert(), 102);
    EXPECT_EQ(s.PHi(), 240 - 11);
}

TEST_F(SliderTest, WebMapAndActions) {
    TSlider s;
    Show(s);
    // Web actions start at 100 and go in steps of 5 percent: 110 is step 10, or 50 percent, which
    // is position 80.
    s.WebAction(110);
    EXPECT_EQ(s.Stellung(), 80);
    // 100 to 120 are the valid codes, so the neighbours on either side must leave the position
    // alone.
    s.WebAction(121);
    s.WebAction(99);
    EXPECT_EQ(s.Stellung(), 80);
    TWebPage page;
    s.WriteWebImage(page);
    std::vector<std::string> titles;
    for (const std::string& line : page) {
        const auto at = line.find("title=\"");
        if (line.find("<area shape=\"rect\"") != std::string::npos && at != std::string::npos) {
            titles.push_back(line.substr(at + 7, line.find('"', at + 7) - at - 7));
        }
    }
    // One clickable area per 5 percent step, both ends included: 100 / 5 + 1 = 21.
    ASSERT_EQ(titles.size(), 21u);
    EXPECT_EQ(titles.front(), "0%");
    EXPECT_EQ(titles[1], "5%");
    EXPECT_EQ(titles.back(), "100%");
}

TEST_F(SliderTest, DialogTakesWholeNumbers) {
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    const auto run = [](const char* low, const char* high, const char* preset, bool vertical) {
        // Captures by copy, because the returned callback runs after run() has returned and its
        // parameters are gone. Returning 1 accepts the dialog.
        return [=](TPropDialog& d) {
            if (auto* range = elemtest::FindRow<TRangeProp>(d, "Bereich")) {
                range->RangeEditor().SetLow(low);
                range->RangeEditor().SetHigh(high);
            }
            if (auto* edit = elemtest::FindRow<TEditProp>(d, "Vorgabe")) edit->EditEditor().SetText(QString::fromLatin1(preset));
            if (auto* check = elemtest::FindRow<TCheckProp>(d, "Senkrecht")) check->CheckEditor().SetChecked(vertical);
            return 1;
        };
    };
    TSlider s;
    Show(s);
    const int oldMin = s.MinWert(), oldMax = s.MaxWert();
    {
        elemtest::ScopedPresenter p(run("10", "abc", "5", false));
        s.EditProperties();
    }
    // The refused row is named in the program's error box and keeps both its ends; the other rows
    // are taken.
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"Bereich: 'abc' ist kein g\xFCltiger Integerwert"});
    EXPECT_EQ(s.MinWert(), oldMin);
    EXPECT_EQ(s.MaxWert(), oldMax);
    EXPECT_EQ(s.DefaultValue, 5);
    EXPECT_FALSE(s.Senkrecht());
    {
        elemtest::ScopedPresenter p(run("0", "100", "x", true));
        s.EditProperties();
    }
    EXPECT_EQ(errors.Texts.back(), "Vorgabe: 'x' ist kein g\xFCltiger Integerwert");
    EXPECT_EQ(s.DefaultValue, 5);
    EXPECT_TRUE(s.Senkrecht());
    {
        elemtest::ScopedPresenter p(run("0", "255", "300", true));
        s.EditProperties();
    }
    // A preset outside the range is not an error: 300 is clamped to the upper end.
    EXPECT_EQ(s.DefaultValue, 255);
    {
        elemtest::ScopedPresenter p(run("0", "40000", "1", true));
        s.EditProperties();
    }
    // A limit that is a number but too large is cut to 32767 without a message, so the error count
    // stays at the two from the earlier runs.
    EXPECT_EQ(s.MaxWert(), 32767);
    EXPECT_EQ(errors.Texts.size(), 2u);
}

TEST_F(SliderTest, RecordsAndSettings) {
    TSlider s;
    Show(s);
    s.SetMinWert(-20);
    s.SetMaxWert(20);
    s.DefaultValue = 5;
    s.ValueCharacteristic = 1;
    s.ScaleCharacteristic = 3;
    s.Detent = true;
    s.SetSenkrecht(false);
    const QByteArray bytes = RecordBytes(s);
    TSlider r;
    Show(r);
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.MinWert(), -20);
    EXPECT_FALSE(r.Senkrecht());
    EXPECT_EQ(r.size(), QSize(160, 32));
    // The position of s was not set to 5; the reader takes its starting value from DefaultValue.
    EXPECT_EQ(r.Wert(), 5);
    EXPECT_EQ(RecordBytes(r), bytes);
    // Version 2: the element base up to its transparency, then items 1 to 9 only.
    QBuffer v2;
    v2.open(QIODevice::ReadWrite);
    {
        // The inner block ends the writer's life before the buffer is read.
        TWriter w(&v2);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        const uint8_t raw[18] = {0x80, 0x80, 0x80, 0, 0xD8, 0xE9, 0xEC, 0, 1, 100, 0, 0, 0, 1, 160, 0, 32, 0};
        w.Write(raw, sizeof raw);
        w.WriteInteger(int32_t{50});
    }
    TSlider old;
    Show(old);
    old.ValueCharacteristic = 2;  // what a version-2 record leaves alone
    old.ScaleCharacteristic = 1;
    ReadRecord(old, v2.data(), 2);
    EXPECT_EQ(old.MaxWert(), 100);
    EXPECT_EQ(old.Wert(), 50);
    EXPECT_EQ(old.ValueCharacteristic, 2);
    EXPECT_EQ(old.ScaleCharacteristic, 1);
    EXPECT_FALSE(old.Detent);

    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/p.est").toStdString());
    r.ElementName = "SR1";
    EXPECT_FALSE(r.LoadSettings(ini, "MainModul", true));
    r.SetWert(-7);
    r.SaveSettings(ini, "MainModul");
    // Moves away from -7 first, so the next check can pass only if the load restores it.
    r.SetWert(0);
    r.LoadSettings(ini, "MainModul", false);
    EXPECT_EQ(r.Wert(), -7);
}

TEST_F(SliderTest, Components) {
    test::CircuitHarness h;
    auto& analog = h.Add<TBTSlider>();
    auto& digital = h.Add<TBTDSlider>();
    TSlider s;
    TDSlider ds;
    Show(s);
    Show(ds);
    analog.SetFrontElement(&s);
    digital.SetFrontElement(&ds);
    s.SetWert(100);
    ds.SetWert(200);
    h.Start();
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(analog, 0), 100.0L);
    // Overwriting the output by hand shows that the component writes it when the slider changes,
    // not in each step: with the slider at rest, -1 survives.
    analog.Outputs[0]->Value = -1;
    h.Step();
    EXPECT_EQ(test::CircuitHarness::Out(analog, 0), -1.0L);
    // 200 is binary 11001000, highest bit on output 0, with 5 volts for a one.
    const long double bits[8] = {5, 5, 0, 0, 5, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(test::CircuitHarness::Out(digital, k), bits[k]);
    h.Stop();
    // The sliders are declared after the harness and so are destroyed before it; detaching keeps
    // the components from holding pointers to dead elements.
    analog.SetFrontElement(nullptr);
    digital.SetFrontElement(nullptr);
    EXPECT_EQ(digital.TypeTag, "DSR");
}

}  // namespace
}  // namespace nemrix
