// The stopwatch: its component on a circuit with its element on a fake clock (edges, the element's
// menu and hotkeys, the outputs while running and at a stop, the self-stop, the retained state),
// the display text and which cells a change repaints, the element's record and dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/run/RetainedStates.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_Stoppuhr.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Stoppuhr.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

constexpr int64_t kSecond = 1000000000;  // ticks of the fake clock's counter
enum { RUN = 0, STP = 1, RST = 2 };

// Records the areas the element asks to repaint.
class TRecordingStopUhr : public TStopUhr {
public:
    void InvalidateCell(const QRect& area) override {
        Areas.push_back(area);
        TStopUhr::InvalidateCell(area);
    }
    std::vector<QRect> Areas;
};

class StopwatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        // The source first: the watch sees in a step what the source drives in it.
        src = &h.Add<TTestSource>(3);
        watch = &h.Add<TBTStopUhr>();
        for (int i = 0; i < 3; ++i) {
            h.Connect(*src, i, *watch, i);
            src->Set(i, 5);
        }
        element = std::make_unique<TRecordingStopUhr>();
        element->LinkedComponent = watch;
        watch->SetFrontElement(element.get());
        watch->ConnectElement();
        h.Start();
        h.Step();
    }

    // A falling edge on the inputs given, in one step, and the levels restored in the next.
    void Edge(std::initializer_list<int> pins) {
        for (int pin : pins) src->Set(pin, 0);
        h.Step();
        for (int pin : pins) src->Set(pin, 5);
        h.Step();
    }
    void Advance(int64_t ms) { clock.AdvanceMs(ms); }
    long double T() const { return CircuitHarness::Out(*watch, 0); }
    const std::string& Text() const { return CircuitHarness::OutText(*watch, 1); }

    test::ScopedLanguage german{0};
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTStopUhr* watch = nullptr;
    std::unique_ptr<TRecordingStopUhr> element;
};

TEST_F(StopwatchTest, EdgesStartStopAndContinueTheCount) {
    EXPECT_EQ(T(), 0.0L);
    EXPECT_EQ(Text(), "00:00:00:000");
    Edge({RUN});
    EXPECT_TRUE(element->Running());
    Advance(1234);
    h.Step();
    // Running: unrounded seconds, the text with tenths only.
    EXPECT_EQ(T(), 1.234L);
    EXPECT_EQ(Text(), "00:00:01:200");
    Advance(266);
    Edge({STP});
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 1.5L);
    EXPECT_EQ(Text(), "00:00:01:500");
    // Stopped: the time does not move, a second stop changes nothing.
    Advance(5000);
    Edge({STP});
    EXPECT_EQ(T(), 1.5L);
    // A restart continues from 1.5 s.
    Edge({RUN});
    Advance(1000);
    Edge({STP});
    EXPECT_EQ(T(), 2.5L);
    EXPECT_EQ(Text(), "00:00:02:500");
    EXPECT_EQ(element->DisplayText(), "00:00:02:500");
}

TEST_F(StopwatchTest, StartWhileRunningResetAndEdgesInOneStep) {
    Edge({RUN});
    Advance(700);
    // A second start while running keeps the count.
    Edge({RUN});
    Advance(300);
    h.Step();
    EXPECT_EQ(T(), 1.0L);
    // A reset while running shows zero, stops and drives T to 0.
    Edge({RST});
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 0.0L);
    EXPECT_EQ(Text(), "00:00:00:000");
    EXPECT_EQ(element->DisplayText(), "00:00:00:000");
    Advance(2000);
    h.Step();
    EXPECT_EQ(element->DisplayText(), "00:00:00:000");
    // Falling edges on RUN and STP in one step: started and stopped at once, elapsed 0.
    Edge({RUN, STP});
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 0.0L);
    // An unconnected edge input never fires.
    auto& lone = h.Add<TBTStopUhr>();
    auto lonely = std::make_unique<TStopUhr>();
    lonely->LinkedComponent = &lone;
    lone.SetFrontElement(lonely.get());
    lone.SimStart();
    for (int i = 0; i < 3; ++i) lone.Calculate();
    EXPECT_FALSE(lonely->Running());
}

TEST_F(StopwatchTest, MenuAndHotkeysReachTheComponent) {
    // The popup menu's items: Start (1), Stop (2), a separator, Reset (3).
    const QList<QAction*> items = element->PopupMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Start");
    EXPECT_EQ(items[1]->text(), "Stop");
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), "Reset");
    // Chosen from the menu of a right click on the shown element.
    element->show();
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[0]));
    EXPECT_TRUE(element->Running());
    Advance(400);
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[1]));
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 0.4L);

    // Hotkeys: the actions " ---", "= RUN", "= STP", "= RST" on key-down; key-up does nothing.
    ASSERT_EQ(element->Hotkeys.size(), 10u);
    EXPECT_EQ(element->HotkeyActions, (std::vector<std::string>{" ---", "= RUN", "= STP", "= RST"}));
    element->Hotkeys[0]->Key = 'R';
    element->Hotkeys[0]->Action = 3;
    element->Hotkeys[1]->Key = 'G';
    element->Hotkeys[1]->Action = 1;
    element->HotkeyDown('G', 0);
    EXPECT_TRUE(element->Running());
    element->HotkeyUp('G', 0);
    EXPECT_TRUE(element->Running());
    element->HotkeyDown('R', 0);
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 0.0L);

    // Unbound events do nothing.
    element->SetStopwatchEvents({}, {}, {});
    ASSERT_TRUE(test::ChooseFromContextMenu(element.get(), items[0]));
    EXPECT_FALSE(element->Running());
}

TEST_F(StopwatchTest, StopsItselfAt99Hours) {
    Edge({RUN});
    Advance(99LL * 3600 * 1000 - 1);
    h.Step();
    EXPECT_TRUE(element->Running());
    Advance(1);
    h.Step();
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(element->DisplayText(), "99:00:00:000");
    EXPECT_EQ(Text(), "99:00:00:000");
}

TEST(StopwatchText, ElapsedTimeAsText) {
    struct Case {
        int64_t ms;
        bool running;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "00:00:00:000"},
        {3723004, false, "01:02:03:004"},
        {3723004, true, "01:02:03:000"},
        {1234, true, "00:00:01:200"},
        {59999, false, "00:00:59:999"},
        {100LL * 3600000, false, "100:00:00:000"},
    };
    for (const Case& c : cases) EXPECT_EQ(StopwatchText(c.ms, c.running), c.text) << c.ms;
    // Truncating milliseconds, exact far beyond the point where ticks x 1000 leaves 64 bits.
    EXPECT_EQ(StopwatchMilliseconds(1999999, 1000000000), 1);
    EXPECT_EQ(StopwatchMilliseconds(int64_t{1} << 62, 1000000000), 4611686018427LL);
    EXPECT_EQ(StopwatchMilliseconds(5, 0), 0);

    // An element without its component counts on: 100 hours read with three hour digits.
    test::ScopedLanguage german(0);
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    TStopUhr alone;
    alone.SetReadings(0, 100 * 3600 * kSecond);
    alone.SetRunning(true);
    EXPECT_EQ(alone.FormatElapsed(), "100:00:00:000");
    alone.UpdateDisplay();
    EXPECT_TRUE(alone.Running());
}

TEST_F(StopwatchTest, RetainedStateInCounterTicks) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    Edge({RUN});
    Advance(2500);
    h.Step();
    {
        TIniFile ini(file);
        SaveStates(h.Main(), ini);
        EXPECT_TRUE(ini.ReadBool("MAIN.Stp1", "Running", false));
        EXPECT_EQ(ini.ReadInteger("MAIN.Stp1", "TimeH", 7), 0);
        EXPECT_EQ(ini.ReadInteger("MAIN.Stp1", "TimeL", 7), -1794967296);
    }
    // The run's end repeats the start: the watch reads 0.
    h.Stop();
    EXPECT_EQ(element->DisplayText(), "00:00:00:000");
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(T(), 0.0L);

    // The next run continues from the saved time, running as saved; the pause is not counted.
    Advance(60000);
    h.Start();
    {
        TIniFile ini(file);
        LoadStates(h.Main(), ini);
    }
    EXPECT_EQ(T(), 2.5L);
    EXPECT_TRUE(element->Running());
    Advance(500);
    h.Step();
    EXPECT_EQ(T(), 3.0L);
    h.Stop();

    // Saved while stopped; then missing keys read as 0 and stopped.
    h.Start();
    {
        TIniFile ini(file);
        ini.WriteInteger("MAIN.Stp1", "TimeH", 1);
        ini.WriteInteger("MAIN.Stp1", "TimeL", 0);
        ini.WriteBool("MAIN.Stp1", "Running", false);
        LoadStates(h.Main(), ini);
    }
    // "T" to the millisecond (nearest), the text truncated.
    EXPECT_EQ(T(), 4.295L);
    EXPECT_FALSE(element->Running());
    EXPECT_EQ(Text(), "00:00:04:294");
    {
        TIniFile ini(file);
        ini.EraseSection("MAIN.Stp1");
        LoadStates(h.Main(), ini);
    }
    EXPECT_EQ(T(), 0.0L);
    EXPECT_FALSE(element->Running());
    // A negative saved time (a damaged file) reads as 0.
    {
        TIniFile ini(file);
        ini.WriteInteger("MAIN.Stp1", "TimeH", -5);
        LoadStates(h.Main(), ini);
    }
    EXPECT_EQ(T(), 0.0L);
}

TEST_F(StopwatchTest, OneOutputProjectRunsWithoutText) {
    watch->SetOutputCount(1);
    EXPECT_EQ(watch->Outputs[0]->PinLabel, "T");
    h.Stop();
    h.Start();
    Edge({RUN});
    Advance(1000);
    Edge({STP});
    EXPECT_EQ(T(), 1.0L);
}

TEST_F(StopwatchTest, ChangedCellsOnlyAreRepainted) {
    // The element alone: no self-stop through the component.
    element->SetStopwatchEvents({}, {}, {});
    element->resize(128, 32);
    element->SetRunning(true);
    element->SetReadings(0, 1200 * 1000000LL);
    element->UpdateDisplay();
    ASSERT_EQ(element->DisplayText(), "00:00:01:200");
    element->Areas.clear();
    element->SetReadings(0, 1300 * 1000000LL);
    element->UpdateDisplay();
    ASSERT_EQ(element->Areas.size(), 1u);
    EXPECT_EQ(element->Areas[0], element->CharacterCell(9));
    // Marked for the refresh, not painted; the same text again marks nothing.
    EXPECT_TRUE(element->ChangeMarked());
    TFP_Element::RefreshChangedElements();
    element->Areas.clear();
    element->SetReadings(0, 1399 * 1000000LL);
    element->UpdateDisplay();
    EXPECT_TRUE(element->Areas.empty());
    EXPECT_FALSE(element->ChangeMarked());
    // A second digit: its cell; the cells lie left to right, the tenths right of the seconds.
    element->SetReadings(0, 2300 * 1000000LL);
    element->UpdateDisplay();
    ASSERT_EQ(element->Areas.size(), 1u);
    EXPECT_EQ(element->Areas[0], element->CharacterCell(7));
    EXPECT_LT(element->CharacterCell(7).right(), element->CharacterCell(9).left());
    EXPECT_LT(element->CharacterCell(9).height(), element->CharacterCell(7).height());
    // A longer text (three hour digits) repaints the whole content.
    element->Areas.clear();
    element->SetReadings(0, 100 * 3600 * kSecond);
    element->UpdateDisplay();
    ASSERT_EQ(element->Areas.size(), 1u);
    EXPECT_EQ(element->Areas[0], QRect(2, 2, 124, 28));
}

TEST(StopwatchElement, DefaultsRecordAndDialog) {
    for (const auto& [language, hint] : {std::pair{0, "Stoppuhr"}, std::pair{1, "Stop watch"},
                                        std::pair{2, "Chronom\xE8tre"}}) {
        test::ScopedLanguage scoped(language);
        TStopUhr e;
        EXPECT_EQ(e.Hint, hint);
        EXPECT_EQ(NewObject<TBTStopUhr>()->GetTypeName(), hint);
    }
    test::ScopedLanguage german(0);
    auto component = NewObject<TBTStopUhr>();
    EXPECT_EQ(component->TypeTag, "Stp");
    EXPECT_EQ(component->ElementClassName, "TStopUhr");
    EXPECT_EQ(component->HelpContext, 18200);
    EXPECT_FALSE(component->HasDialog);
    ASSERT_EQ(component->Inputs.size(), 3u);
    EXPECT_EQ(component->Inputs[0]->PinLabel, "|RUN");
    EXPECT_EQ(component->Inputs[2]->PinLabel, "|RST");
    ASSERT_EQ(component->Outputs.size(), 2u);
    EXPECT_EQ(component->Outputs[1]->PinLabel, "$T");

    TStopUhr e;
    EXPECT_EQ(e.width(), 128);
    EXPECT_EQ(e.height(), 32);
    EXPECT_EQ(e.HintergrundFarbe, 0xC0C0C0);
    EXPECT_EQ(e.BevelOuter(), TFP_Element::bvLowered);
    EXPECT_EQ(e.FrameInset(), 2);
    e.resize(200, 40);
    e.DigitColor = 0x123456;
    e.HintergrundFarbe = 0x654321;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        e.WriteToStream(&buffer, writer);
    }
    TStopUhr copy;
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    {
        TReader reader(&buffer);
        copy.ReadFromStream(&buffer, reader, 45);
    }
    EXPECT_EQ(copy.size(), QSize(200, 40));
    EXPECT_EQ(copy.DigitColor, 0x123456u);
    EXPECT_EQ(copy.HintergrundFarbe, 0x654321);
    EXPECT_EQ(buffer.pos(), buffer.size());
    // A record cut short is a read error.
    QBuffer cut;
    cut.setData(buffer.data().left(buffer.data().size() - 3));
    cut.open(QIODevice::ReadOnly);
    TReader cutReader(&cut);
    TStopUhr damaged;
    EXPECT_THROW(damaged.ReadFromStream(&cut, cutReader, 45), EReadError);

    // The dialog: the digit colour, the background (only its own), ten hotkeys, the options; OK
    // takes the colours, Cancel nothing.
    int rows = 0;
    elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
        rows = 0;
        for (TProp* row : d.Page().Rows()) rows += row->Caption().rfind("Hotkey ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(d.HelpContext, 18200);
        EXPECT_NE(elemtest::FindRow<TColorProp>(d, "Farbe"), nullptr);
        auto* background = elemtest::FindRow<TColorProp>(d, "Hintergrund");
        if (background != nullptr) background->ColorEditor().SetColor(0x00FF00);
        return background != nullptr ? 1 : 2;
    });
    EXPECT_EQ(e.EditProperties(), 1);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(e.HintergrundFarbe, 0x00FF00);
    e.BackgroundFollowsPanel = true;
    EXPECT_EQ(e.EditProperties(), 2);
    EXPECT_EQ(e.HintergrundFarbe, 0x00FF00);
}

}  // namespace
}  // namespace nemrix
