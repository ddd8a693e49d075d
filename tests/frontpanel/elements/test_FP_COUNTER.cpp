// The counter display: wrapping, hotkeys, digits, cell-wise repaints, settings, records and the
// dialog; its component on a circuit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/BT_Counter.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/elements/RegisterElements.h"
#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// gtest calls SetUp again before each test, so in one process both registrations run several times
// and have to bear being repeated.
class CounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterElementComponents();
        RegisterElementClasses();
    }
};

// Each row starts a fresh counter, applies one operation and compares the count. The four-digit
// range is 0 to 9999. A value outside it goes to the opposite end and is not taken modulo: 10000
// gives 0, but -3 gives 9999 and not 9997.
TEST_F(CounterTest, CountsWrapAndHotkeysAct) {
    enum Op { Set, Up, Down, Hot };
    const struct {
        int32_t start;
        Op op;
        int arg;
        int32_t expected;
    } cases[] = {
        {9999, Up, 0, 0},      {0, Down, 0, 9999}, {5, Set, 10000, 0}, {5, Set, -3, 9999},
        {77, Hot, 1, 0},       {77, Hot, 2, 12},   {77, Hot, 3, 78},   {77, Hot, 4, 76},
        {77, Hot, 0, 77},
    };
    for (const auto& c : cases) {
        TCounter counter;
        // The preset goes in first and the count after it, so the row's start value holds whatever
        // SetPreset does to the count. The value 12 differs from each start value, which makes a
        // reset recognisable.
        counter.SetPreset(12);
        counter.SetCount(c.start);
        THotkey hotkey;
        // Only the Hot rows use this. The action number is the position in HotkeyActions, checked
        // below: from 77, action 1 gives 0, 2 gives the preset 12, 3 gives 78, 4 gives 76, and 0
        // changes nothing.
        hotkey.Action = c.arg;
        switch (c.op) {
            case Set: counter.SetCount(c.arg); break;
            case Up: counter.CountUp(); break;
            case Down: counter.CountDown(); break;
            case Hot: counter.HotkeyAction(&hotkey); break;
        }
        EXPECT_EQ(counter.Count(), c.expected) << c.start << " op " << c.op << " " << c.arg;
    }
    TCounter counter;
    EXPECT_EQ(counter.HotkeyActions, (std::vector<std::string>{" ---", "= NUL", "= RST", "= INC", "= DEC"}));
    EXPECT_EQ(counter.Hotkeys.size(), 10u);
}

// The digit count limits what is shown, not what is stored: 1234 on two digits shows the low
// digits "34", and 7 on three digits is filled up to "007". Only accepting the dialog limits the
// count, and then to the highest value that fits, 99, not to the visible 34.
TEST_F(CounterTest, FewerDigitsKeepTheCountUntilTheDialog) {
    TCounter counter;
    counter.SetCount(1234);
    counter.SetCStellen(2);
    EXPECT_EQ(counter.Count(), 1234);
    EXPECT_EQ(TZiffern::ShownDigits(counter.Count(), counter.CStellen()), "34");
    EXPECT_EQ(TZiffern::ShownDigits(7, 3), "007");
    // The presenter accepts the dialog with 1 without touching a row, so the new count comes from
    // the accepting itself.
    elemtest::ScopedPresenter ok([](TPropDialog&) { return 1; });
    counter.EditProperties();
    EXPECT_EQ(counter.Count(), 99);
}

// Collects the rectangles instead of passing them to the base class, so a test can see which cells
// a refresh would repaint.
class TRecordingCounter : public TCounter {
public:
    std::vector<QRect> Rects;
    void InvalidateDigits(const QRect& rect) override { Rects.push_back(rect); }
};

TEST_F(CounterTest, RepaintsChangedCellsOnly) {
    TRecordingCounter counter;
    counter.SetCount(129);
    // This refresh makes 129 the shown state, and the list is cleared after it. Without both steps
    // the first drawing would be counted along with the change under test.
    TFP_Element::RefreshChangedElements();
    counter.Rects.clear();
    counter.SetCount(130);
    EXPECT_TRUE(counter.Rects.empty());  // the cells are compared at the refresh
    TFP_Element::RefreshChangedElements();
    // From 0129 to 0130 the tens go from 2 to 3 and the units from 9 to 0. Cells count from 0 at
    // the left, so these are cells 2 and 3.
    ASSERT_EQ(counter.Rects.size(), 2u);
    const TZiffern& box = counter.Box();
    EXPECT_EQ(counter.Rects[0].left(), box.x() + box.CellX(2));
    EXPECT_EQ(counter.Rects[1].left(), box.x() + box.CellX(3));
    counter.Rects.clear();
    // A new digit count moves the cells, so they can't be compared one by one. The refresh then
    // reports the whole box once, although 130 to 131 alone would change one cell.
    counter.SetCStellen(5);
    counter.SetCount(131);
    TFP_Element::RefreshChangedElements();
    ASSERT_EQ(counter.Rects.size(), 1u);
    EXPECT_EQ(counter.Rects[0], box.geometry());
}

// With true as the last argument LoadSettings reports whether a stored entry exists; with false it
// loads. Loading without an entry still returns true and falls back to the preset.
TEST_F(CounterTest, SettingsKeepTheCount) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/p.est").toStdString());
    TCounter counter;
    counter.ElementName = "CO1";
    counter.SetPreset(42);
    EXPECT_FALSE(counter.LoadSettings(ini, "MainModul", true));
    // The 7 makes the fallback visible, because the load has to replace it with the preset 42.
    counter.SetCount(7);
    EXPECT_TRUE(counter.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(counter.Count(), 42);
    counter.SetCount(321);
    counter.SaveSettings(ini, "MainModul");
    EXPECT_TRUE(counter.LoadSettings(ini, "MainModul", true));
    // Zeroed first, so that 321 can only come from the file.
    counter.SetCount(0);
    counter.LoadSettings(ini, "MainModul", false);
    EXPECT_EQ(counter.Count(), 321);
}

// Writes a record, reads it into a second counter and writes that one again. Comparing the bytes
// also covers values with no check of their own, such as the changed height.
TEST_F(CounterTest, RecordsAcrossVersions) {
    TCounter counter;
    counter.SetCStellen(6);
    counter.SetPreset(4711);
    counter.Box().ZiffernFarbe = 0x00FF00;
    counter.resize(counter.width(), 40);
    const QByteArray bytes = RecordBytes(counter);
    TCounter r;
    ReadRecord(r, bytes, 255);
    EXPECT_EQ(r.CStellen(), 6);
    EXPECT_EQ(r.Preset(), 4711);
    // The count is not restored as such: a loaded counter starts at its preset.
    EXPECT_EQ(r.Count(), 4711);
    EXPECT_EQ(r.Box().ZiffernFarbe, 0x00FF00u);
    EXPECT_EQ(RecordBytes(r), bytes);

    // Version 39: the element base up to the run-time flag, no digit colour.
    QBuffer old;
    old.open(QIODevice::ReadWrite);
    {
        // The block ends the writer's life before the buffer's data is read.
        TWriter w(&old);
        w.WriteInteger(int32_t{1});
        w.WriteBoolean(false);
        w.WriteInteger(int32_t{0});
        w.WriteString("");
        w.WriteBoolean(false);
        const uint8_t tail[10] = {3, 0, 9, 0, 0, 0, 30, 0, 60, 0};
        w.Write(tail, sizeof tail);
    }
    TCounter v39;
    // A colour other than the expected one shows that reading an old record sets white, rather
    // than leaving the colour the element had before.
    v39.Box().ZiffernFarbe = 0x123456;
    ReadRecord(v39, old.data(), 39);
    EXPECT_EQ(v39.Box().ZiffernFarbe, 0xFFFFFFu);
    EXPECT_EQ(v39.CStellen(), 3);
    EXPECT_EQ(v39.Count(), 9);
}

TEST_F(CounterTest, DialogRefusesAPresetThatIsNoNumberAndTakesTheOtherRows) {
    // The rows are looked up by their German titles and the error text is compared in German, so
    // the language has to be fixed before the dialog opens.
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TCounter counter;
    counter.SetCount(5);
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        // A row that is not found is skipped here. The test still fails then, because the error
        // text or the digit count checked below would be missing.
        if (auto* preset = elemtest::FindRow<TEditProp>(d, "Vorgabe")) preset->EditEditor().SetText(QStringLiteral("12a"));
        if (auto* digits = elemtest::FindRow<TSpinProp>(d, "Stellen")) digits->SpinEditor().SetValue(2);
        return 1;
    });
    counter.EditProperties();
    // The program's error box names the row; the preset keeps its value, the digits are taken.
    EXPECT_EQ(errors.Texts, std::vector<std::string>{"Vorgabe: '12a' ist kein g\xFCltiger Integerwert"});
    EXPECT_EQ(counter.CStellen(), 2);
    EXPECT_EQ(counter.Preset(), 0);
    EXPECT_EQ(counter.Count(), 5);
}

// The component counts on the change from high to low and reads its reset input as active low. The
// second component stays unconnected, to show that open inputs produce no edges.
TEST_F(CounterTest, ComponentCountsFallingEdges) {
    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(3);
    auto& comp = h.Add<TBTCounter>();
    auto& open = h.Add<TBTCounter>();
    for (int i = 0; i < 3; ++i) h.Connect(src, i, comp, i);
    TCounter counter;
    TCounter openCounter;
    counter.SetPreset(50);
    counter.SetCount(1234);
    comp.SetFrontElement(&counter);
    open.SetFrontElement(&openCounter);
    src.Set(2, 5);  // reset inactive
    h.Start();
    EXPECT_EQ(test::CircuitHarness::Out(comp, 0), 1234.0L);
    // The rows build on each other: an edge exists only relative to the row before, so inserting,
    // removing or reordering one changes the counts that follow. For example, UP going from 5 to 0
    // takes 1234 to 1235.
    const struct {
        long double up, down, reset;
        int32_t count;
    } steps[] = {
        {5, 0, 5, 1234},  // rising edge: nothing
        {0, 0, 5, 1235},  // falling edge of UP
        {0, 0, 5, 1235},  // steady low
        {5, 5, 5, 1235},
        {0, 0, 5, 1235},  // both fall: cancel out
        {5, 0, 5, 1235},
        {0, 0, 0, 50},    // reset low: preset, edge ignored
        {5, 5, 0, 50},
        {0, 0, 0, 50},
        {0, 5, 5, 50},
        {0, 0, 5, 49},    // falling edge of DN
    };
    for (const auto& s : steps) {
        src.Set(0, s.up);
        src.Set(1, s.down);
        src.Set(2, s.reset);
        h.Step();
        EXPECT_EQ(counter.Count(), s.count);
        EXPECT_EQ(test::CircuitHarness::Out(comp, 0), static_cast<long double>(s.count));
    }
    EXPECT_EQ(openCounter.Count(), 0);  // unconnected inputs never count
    // The counters are declared after the harness and so are destroyed before it. Detaching them
    // keeps the components from holding pointers to dead elements.
    comp.SetFrontElement(nullptr);
    open.SetFrontElement(nullptr);
    EXPECT_EQ(comp.Inputs[0]->PinLabel, "|UP");
    EXPECT_EQ(comp.Inputs[2]->PinLabel, "/RST");
    EXPECT_EQ(comp.Outputs[0]->PinLabel, "Z");
    // The counter keeps its single output even when four are requested.
    comp.SetOutputCount(4);
    EXPECT_EQ(comp.Outputs.size(), 1u);
}

}  // namespace
}  // namespace nemrix
