// The clock generators on a board: slow clocks on the display tick, fast clocks on the injectable
// performance counter, their dialogs and records.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Taktgeber_einstellbar_fast.h"
#include "components/digital/BT_Taktgeber_einstellbar_slow.h"
#include "components/digital/BT_Taktgeber_fast.h"
#include "components/digital/BT_Taktgeber_slow.h"
#include "components/digital/RegisterDigital.h"
#include "core/run/Netze.h"
#include "core/model/Props.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Runs the four clock generators in a circuit harness and checks when their single output changes
// level. Slow clocks are moved on by TickAndStep, fast ones by advancing a fake performance
// counter and then stepping the board; in both cases the level is read with High after the step.
// Where a clock has an input, its test source is added to the board before it, so a value set for
// a step counts in that same step. The last tests edit the values through a scripted dialog and
// pass them through records.
bool High(const TIOBauteil& c) { return CircuitHarness::Out(c, 0) >= 2.5L; }

// One display tick followed by one board step (the order of a run: the step shows the level).
void TickAndStep(CircuitHarness& h) {
    // The tick comes first because it is what moves a slow clock on; stepping first would show the
    // level from before the tick.
    RefreshDisplays(h.Main());
    h.Step();
}

// Checks the fixed facts of each class on an object made by its class name, which is why the
// digital components are registered first.
TEST(Clocks, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* names[3];
        int help;
        const char* inputs;   // labels joined by ","
        const char* output;
        bool dialog;
    };
    const Row rows[] = {
        {"TBTTaktgeber", "G", {"Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s", "Impulsion\r0,1s...1000s"}, 18270, "", "", true},
        {"TBTTaktgeber_ES", "G", {"Takt, einstellbar\r0,1s...1000s", "Pulse, adjustable\r0,1s...1000s", "Impulsion ajustable\r0,1s...1000s"}, 18285, "f", "CLK", false},
        {"TBTHiTakt", "G", {"Taktgenerator\r1Hz...1kHz", "Pulse generator\r1Hz...1kHz", "Impulsion\r1Hz...1kHz"}, 18275, "", "", true},
        {"TBTVCO", "VCO", {"Takt, einstellbar\r0.01Hz...1kHz", "Pulse, adjustable\r0.01Hz...1kHz", "Impulsion ajustable\r0.01Hz...1kHz"}, 18290, "f", "CLK", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
        auto* clock = dynamic_cast<TGrundBT*>(object.get());
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock->TypeTag, row.tag);
        EXPECT_EQ(clock->HelpContext, row.help);
        EXPECT_EQ(clock->HasDialog, row.dialog);
        EXPECT_TRUE(clock->NeedsTick);
        // The field is tested as a whole: when empty, no input pin is expected, otherwise one pin
        // bearing exactly that text. The output pin is there in every row, labelled or not.
        EXPECT_EQ(clock->Inputs.size(), std::string(row.inputs).empty() ? 0u : 1u);
        if (!clock->Inputs.empty()) { EXPECT_EQ(clock->Inputs[0]->PinLabel, row.inputs); }
        ASSERT_EQ(clock->Outputs.size(), 1u);
        EXPECT_EQ(clock->Outputs[0]->PinLabel, row.output);
        for (int lang = 0; lang < 3; ++lang) {
            // Overrides the language set at the top of the test for one pass, so each name is
            // asked for in its own language.
            test::ScopedLanguage in(lang);
            EXPECT_EQ(clock->GetTypeName(), row.names[lang]);
        }
    }
}

TEST(Clocks, SlowClockTogglesAfterIntervalTicksAndKeepsItsLevelAcrossRuns) {
    CircuitHarness h;
    auto& clock = h.Add<TBTTaktgeber>();
    EXPECT_TRUE(clock.GetHintText().ends_with("\rT = 100 ms"));
    clock.Interval = 5;
    EXPECT_TRUE(clock.GetHintText().ends_with("\rT = 500 ms"));

    clock.Interval = 1;
    h.Start();
    std::vector<bool> levels;
    for (int i = 0; i < 4; ++i) {
        TickAndStep(h);
        levels.push_back(High(clock));
    }
    // With an interval of 1 every tick toggles, and the first tick already brings the level up
    // from low.
    EXPECT_EQ(levels, (std::vector<bool>{true, false, true, false}));

    // Interval 3: stop high after one toggle and four ticks, start again: the level goes on from
    // the stop and the first toggle comes three ticks after the start.
    clock.Interval = 3;
    // The level is low with a count of 0 here. The third tick toggles it high and the fourth
    // leaves a count of 1 behind.
    for (int i = 0; i < 4; ++i) TickAndStep(h);
    ASSERT_TRUE(High(clock));
    h.Stop();
    h.Start();
    levels.clear();
    for (int i = 0; i < 7; ++i) {
        TickAndStep(h);
        levels.push_back(High(clock));
    }
    // The start clears the count but not the level. If the leftover 1 were kept, the change to low
    // would come at the second tick instead of the third.
    EXPECT_EQ(levels, (std::vector<bool>{true, true, false, false, false, true, true}));

    // Lowered below the current count: toggles at the next tick, then every two ticks.
    clock.Interval = 5;
    TickAndStep(h);
    TickAndStep(h);
    // One tick was left over from the seventh pass above, and the two ticks just made bring the
    // count to 3.
    ASSERT_EQ(clock.Ticks, 3);
    clock.Interval = 2;
    levels.clear();
    for (int i = 0; i < 4; ++i) {
        TickAndStep(h);
        levels.push_back(High(clock));
    }
    // The next tick makes the count 4, which is past 2, so the clock toggles and counts from 0
    // again; the third tick then reaches 2 and toggles once more. A test for equality alone would
    // have missed the lowered interval.
    EXPECT_EQ(levels, (std::vector<bool>{false, false, true, true}));
}

// The input is in seconds and the interval in tenths of a second, kept within 1 to 10000. So 5000
// s would be 50000 and is held at 10000, while zero, negative, unconnected and not-a-number inputs
// give 1. Halves go to the even neighbour: 0.25 s is 2.5 and becomes 2, 0.75 s is 7.5 and becomes
// 8.
TEST(Clocks, AdjustableSlowClockTakesItsIntervalFromTheInput) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Row {
        const char* what;
        bool connected;
        long double input;
        int interval;
    };
    const Row rows[] = {
        {"0.1 s", true, 0.1L, 1},      {"zero", true, 0.0L, 1},          {"negative", true, -3.0L, 1},
        {"unconnected", false, 0.0L, 1}, {"5000 s", true, 5000.0L, 10000}, {"beyond", true, 1e30L, 10000},
        {"not a number", true, nan, 1}, {"0.25 s", true, 0.25L, 2},       {"0.75 s", true, 0.75L, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CircuitHarness h;
        auto& source = h.Add<TTestSource>();
        auto& clock = h.Add<TBTTaktgeber_ES>();
        if (row.connected) h.Connect(source, 0, clock, 0);
        source.Set(0, row.input);
        h.Start();
        h.Step();
        EXPECT_EQ(clock.Interval, row.interval);
    }

    // Interval 1 toggles every second tick.
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& clock = h.Add<TBTTaktgeber_ES>();
    h.Connect(source, 0, clock, 0);
    source.Set(0, 0.1L);
    h.Start();
    // A step without a tick lets the clock read its input before the counted ticks begin.
    h.Step();
    std::vector<bool> levels;
    for (int i = 0; i < 6; ++i) {
        TickAndStep(h);
        levels.push_back(High(clock));
    }
    // The changes fall on ticks 2, 4 and 6, so this clock needs one tick more than its interval,
    // unlike TBTTaktgeber, which toggles on every tick at interval 1.
    EXPECT_EQ(levels, (std::vector<bool>{false, true, true, false, false, true}));
}

// Puts a fake clock in place of the real performance counter for each test, so time moves only
// when a test advances it. The fake is declared before the scope that refers to it, so it is built
// first and destroyed last.
class FastClocks : public ::testing::Test {
protected:
    platform::FakeClock fake;
    platform::ScopedClock scoped{fake};
};

// At 1000 Hz half a period is 0.5 ms, so each 5 ms step spans ten of them. The clock still toggles
// exactly once per step and falls behind, rather than making up the missed changes or jumping over
// them.
TEST_F(FastClocks, FixedClockLagsOnASlowBoardInsteadOfSkipping) {
    CircuitHarness h;
    auto& clock = h.Add<TBTHiTakt>();
    ASSERT_EQ(clock.Frequency, 1000);
    EXPECT_TRUE(clock.GetHintText().ends_with("\rf = 1000 Hz"));
    h.Start();
    EXPECT_FALSE(High(clock));
    bool level = false;
    for (int i = 0; i < 1200; ++i) {  // 200 steps a second, across the 1000th half period
        fake.AdvanceMs(5);
        h.Step();
        ASSERT_NE(High(clock), level) << "step " << i;
        level = !level;
    }
}

// Toggles must fall on exact multiples of half a period from the start, with no error adding up
// over 1200 of them. Each step length divides its half period evenly, so a toggle can coincide
// with a step: 500000 ns in 5 steps at 1000 Hz, 62500000 ns in 25 steps at 8 Hz.
TEST_F(FastClocks, FixedClockKeepsItsGridAcrossTheRebase) {
    struct Row {
        int frequency;
        int64_t stepNs;
    };
    for (const Row row : {Row{1000, 100000}, Row{400, 250000}, Row{8, 2500000}}) {
        SCOPED_TRACE(row.frequency);
        CircuitHarness h;
        auto& clock = h.Add<TBTHiTakt>();
        clock.Frequency = row.frequency;
        // The fake clock runs on from row to row, so each row measures from its own start.
        const int64_t start = fake.PerformanceCounter();
        h.Start();
        const int64_t halfPeriod = 1000000000LL / (2 * row.frequency);
        bool level = false;
        int toggles = 0;
        while (toggles < 1200) {
            fake.AdvanceNs(row.stepNs);
            h.Step();
            if (High(clock) == level) continue;
            level = !level;
            ++toggles;
            ASSERT_EQ(fake.PerformanceCounter() - start, toggles * halfPeriod) << "toggle " << toggles;
        }
    }
}

// Unlike the slow clocks, which keep their level across runs, both fast clocks go back to low at
// each start.
TEST_F(FastClocks, EveryRunOfAFastClockStartsLow) {
    CircuitHarness h;
    auto& fixed = h.Add<TBTHiTakt>();
    auto& source = h.Add<TTestSource>();
    auto& vco = h.Add<TBTVCO>();
    h.Connect(source, 0, vco, 0);
    source.Set(0, 1000.0L);
    h.Start();
    // Exactly half a period at 1000 Hz, which brings both clocks high in a single step.
    fake.AdvanceNs(500000);
    h.Step();
    ASSERT_TRUE(High(fixed));
    ASSERT_TRUE(High(vco));
    h.Stop();
    h.Start();
    EXPECT_FALSE(High(fixed));
    EXPECT_FALSE(High(vco));
    // No time has passed since the second start, so this step must not toggle either clock, even
    // though both were high when the first run stopped.
    h.Step();
    EXPECT_FALSE(High(fixed));
    EXPECT_FALSE(High(vco));
}

TEST_F(FastClocks, VoltageControlledClock) {
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& vco = h.Add<TBTVCO>();
    h.Connect(source, 0, vco, 0);
    h.Start();

    // Toggle instants (ns since the start) over a number of 0.1 ms steps.
    auto run = [&](int steps) {
        std::vector<int64_t> at;
        bool level = High(vco);
        for (int i = 0; i < steps; ++i) {
            fake.AdvanceNs(100000);
            h.Step();
            if (High(vco) != level) {
                level = !level;
                at.push_back(fake.PerformanceCounter());
            }
        }
        return at;
    };

    // 2000 is limited to 1000 Hz: a toggle every 0.5 ms.
    source.Set(0, 2000.0L);
    std::vector<int64_t> at = run(100);
    // 100 steps of 0.1 ms make 10 ms, which holds 20 half periods of 0.5 ms.
    ASSERT_EQ(at.size(), 20u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 500000);

    // 0 (and below, and not a number) holds the output.
    for (long double hold : {0.0L, -1.0L, std::numeric_limits<long double>::quiet_NaN()}) {
        source.Set(0, hold);
        // 30000 steps are 3 s without a single change.
        EXPECT_TRUE(run(30000).empty());
    }

    // 10 Hz, then 20 Hz: the change goes on from the phase it had, at the new period.
    source.Set(0, 10.0L);
    at = run(5000);
    // 5000 steps are 500 ms, room for ten half periods of 50 ms. The lower bound leaves space for
    // the phase at which the clock resumes after the hold.
    ASSERT_GE(at.size(), 8u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 50000000);
    const int64_t last10 = at.back();
    const int64_t change = fake.PerformanceCounter();
    source.Set(0, 20.0L);
    at = run(3000);
    ASSERT_GE(at.size(), 10u);
    EXPECT_GT(at.front(), change);
    EXPECT_LE(at.front() - change, 25000000);
    // The new 25 ms grid is counted from the last toggle at 10 Hz, not from the moment of the
    // change. If the input changed 20 ms after that toggle, the next one would come 5 ms later.
    EXPECT_EQ((at.front() - last10) % 25000000, 0);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 25000000);
}

// Each clock goes through the same dialog three times: closed with result 2, which must leave it
// as it was, closed with result 1, which takes the edits over, and opened during a run.
TEST(Clocks, DialogsEditTheirIntegerAndTheOptions) {
    test::ScopedLanguage language(1);
    test::TScriptedPresenter presenter;
    struct Row {
        std::function<std::unique_ptr<TGrundBT>()> make;
        const char* rowCaption;
        int minimum, maximum, edited;
        std::function<int(TGrundBT&)> value;
    };
    const Row rows[] = {
        {[] { return NewObject<TBTTaktgeber>(); }, "Interval [x100ms]", 1, 9999, 42,
         [](TGrundBT& c) { return static_cast<TBTTaktgeber&>(c).Interval; }},
        {[] { return NewObject<TBTHiTakt>(); }, "Frequency [Hz]", 1, 1000, 250,
         [](TGrundBT& c) { return static_cast<TBTHiTakt&>(c).Frequency; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rowCaption);
        auto clock = row.make();
        clock->SetCaption("Clock A");
        // Copied now, since the dialog is to change the value later and the first pass has to
        // compare with the old one.
        const int before = row.value(*clock);
        presenter.Edit = [&](TPropDialog& dialog) {
            auto* spin = test::TScriptedPresenter::Row<TSpinProp>(dialog, row.rowCaption);
            // A failed ASSERT leaves only this lambda, not the test, but it keeps the missing row
            // from being dereferenced below.
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->SpinEditor().MinValue(), row.minimum);
            EXPECT_EQ(spin->SpinEditor().MaxValue(), row.maximum);
            EXPECT_EQ(spin->SpinEditor().Value(), before);
            spin->SpinEditor().SetValue(row.edited);
            test::TScriptedPresenter::Row<TEditProp>(dialog, "Name")->EditEditor().SetText("Clock B");
            test::TScriptedPresenter::Row<TCheckProp>(dialog, "Configurable at run-time")->CheckEditor().SetChecked(true);
        };
        // The script makes its edits in this pass too, so unchanged values show that they reach
        // the clock only on result 1.
        presenter.Result = 2;
        EXPECT_EQ(clock->EditProperties(), 2);
        EXPECT_EQ(row.value(*clock), before);
        EXPECT_EQ(clock->GetCaption(), "Clock A");
        EXPECT_EQ(presenter.Caption, QString("Clock A"));
        EXPECT_EQ(presenter.HelpContext, clock->HelpContext);
        EXPECT_EQ(presenter.RowCaptions,
                  (std::vector<std::string>{row.rowCaption, "Options", "Name", "Configurable at run-time"}));

        presenter.Result = 1;
        EXPECT_EQ(clock->EditProperties(), 1);
        EXPECT_EQ(row.value(*clock), row.edited);
        EXPECT_EQ(clock->GetCaption(), "Clock B");
        EXPECT_TRUE(clock->RuntimeAdjustable);

        // During a run only the value row is offered.
        SetRunningFlag(true);
        // The script looks up the "Name" and run-time rows, which are not offered during a run, so
        // it is taken out first.
        presenter.Edit = nullptr;
        clock->EditProperties();
        SetRunningFlag(false);
        EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{row.rowCaption});

        // The record round-trips the value.
        auto copy = row.make();
        // The copy starts from the defaults, and 42 and 250 differ from them, so the values can
        // only have come from the record.
        test::ReadRecord(*copy, test::RecordOf(*clock));
        EXPECT_EQ(row.value(*copy), row.edited);
        EXPECT_EQ(copy->GetCaption(), "Clock B");
    }
}

TEST(Clocks, Records) {
    // A stored frequency of 0 or below loads as 1 Hz; the stored interval is kept as read.
    for (int stored : {0, -5}) {
        auto clock = NewObject<TBTHiTakt>();
        // Set directly on the object, past the dialog's minimum of 1, so that the record really
        // holds the bad value and the correction has to happen on loading.
        clock->Frequency = stored;
        auto copy = NewObject<TBTHiTakt>();
        test::ReadRecord(*copy, test::RecordOf(*clock));
        EXPECT_EQ(copy->Frequency, 1) << stored;
    }
    auto slow = NewObject<TBTTaktgeber>();
    slow->Interval = 0;
    auto slowCopy = NewObject<TBTTaktgeber>();
    test::ReadRecord(*slowCopy, test::RecordOf(*slow));
    EXPECT_EQ(slowCopy->Interval, 0);

    // The two clocks with an input store nothing of their own.
    std::unique_ptr<TIOBauteil> plain[] = {NewObject<TBTTaktgeber_ES>(), NewObject<TBTVCO>()};
    for (auto& clock : plain) EXPECT_EQ(test::RecordOf(*clock), test::RecordOf(*clock, true)) << clock->ClassName();
}

}  // namespace
}  // namespace nemrix
