// The real-time generators (signal, pulse, ramp) on a fake performance counter stepped by hand,
// the random value and the supply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Funktionsgenerator.h"
#include "components/analog/BT_Pulsgenerator.h"
#include "components/analog/BT_Rampengenerator.h"
#include "components/analog/BT_Random.h"
#include "components/analog/BT_VCC.h"
#include "core/model/Props.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Output indices: the last output is the top pin.
enum { DWN, RUP, TRI, REC, SIN };

// The members depend on their order. The guard puts the fake clock in place before the harness
// exists, and destruction runs backwards, so the harness goes first, then the guard, then the
// clock it refers to. Time stands still unless a test advances it, so waveform values can be
// predicted to 1e-9.
class GeneratorTest : public ::testing::Test {
protected:
    platform::FakeClock clock;
    platform::ScopedClock guard{clock};
    CircuitHarness h;

    // The clock moves before each step, so that the step sees the new time as already elapsed.
    // Passing 0 ms runs a step in which no time has passed. The circuit is a parameter because the
    // pulse test builds a harness of its own for each case, while all of them share this clock.
    void StepMs(CircuitHarness& circuit, int ms, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            clock.AdvanceMs(ms);
            circuit.Step();
        }
    }
    static long double Out(const TIOBauteil& c, int i) { return CircuitHarness::Out(c, i); }
    // Splits the levels at 2.5, half of the 5 V that the supply puts out as high.
    static bool High(const TIOBauteil& c, int i) { return Out(c, i) >= 2.5L; }
};

// Runs at 1 Hz and amplitude 2, so elapsed seconds equal periods. The rising ramp, for example,
// goes from -2 to 2 over one period: -2 + 4 * 0.25 = -1 at the quarter and -2 + 4 * 0.75 = 1 at
// three quarters.
TEST_F(GeneratorTest, SignalGeneratorWaveformsAtQuarterPeriods) {
    auto& src = h.Add<TTestSource>(2);
    auto& gen = h.Add<TBTFktGenerator>();
    h.Connect(src, 0, gen, 0);
    h.Connect(src, 1, gen, 1);
    src.Set(0, 1.0L);
    src.Set(1, 2.0L);
    h.Start();
    // The quarter is reached in five small steps, so the phase has to add up across steps. The
    // restart below covers the same quarter in a single step and must give the same sine.
    StepMs(h, 50, 5);  // 0.25 s
    const long double quarter[] = {1, -1, 0, 2, 2};  // by output index, DWN .. SIN
    for (int i = DWN; i <= SIN; ++i) EXPECT_NEAR(static_cast<double>(Out(gen, i)), static_cast<double>(quarter[i]), 1e-9) << i;
    StepMs(h, 50, 10);  // 0.75 s
    EXPECT_NEAR(static_cast<double>(Out(gen, SIN)), -2.0, 1e-9);
    // The square is compared exactly because it is plus or minus the amplitude, while the other
    // waves carry rounding from the phase.
    EXPECT_EQ(Out(gen, REC), -2.0L);
    EXPECT_NEAR(static_cast<double>(Out(gen, TRI)), 0.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(Out(gen, RUP)), 1.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(Out(gen, DWN)), -1.0, 1e-9);
    // The phase restarts at 0 with each run.
    h.Stop();
    h.Start();
    // The first run stopped at 0.75 s. Had that phase survived the restart, these 250 ms would end
    // on a full period with a sine of 0 instead of the peak.
    StepMs(h, 250);
    EXPECT_NEAR(static_cast<double>(Out(gen, SIN)), 2.0, 1e-9);
}

// The output pins from the top of the body, as drawn and hinted.
std::vector<const TBauteilPin*> OutputsFromTop(const TIOBauteil& c) {
    std::vector<const TBauteilPin*> pins;
    for (const auto& pin : c.Outputs) pins.push_back(pin.get());
    // A smaller StubY lies higher on the body. The order comes from the geometry and not from the
    // output index, which runs the other way here. The pointers own nothing and hold only while
    // the component keeps these pins.
    std::sort(pins.begin(), pins.end(), [](const TBauteilPin* a, const TBauteilPin* b) { return a->StubY < b->StubY; });
    return pins;
}

// Ties three things together for each pin: its place on the body, its label and the wave it
// carries. Checks by output index alone would still pass if a label or a drawn position were
// swapped.
TEST_F(GeneratorTest, SignalGeneratorPinsFromTheTopCarryTheirWaves) {
    auto& src = h.Add<TTestSource>(2);
    auto& gen = h.Add<TBTFktGenerator>();
    h.Connect(src, 0, gen, 0);
    h.Connect(src, 1, gen, 1);
    src.Set(0, 1.0L);
    src.Set(1, 2.0L);
    const std::vector<const TBauteilPin*> pins = OutputsFromTop(gen);
    // An assertion that ends the test, because the loops below index five pins without a further
    // check.
    ASSERT_EQ(pins.size(), 5u);
    // 1 Hz, amplitude 2, one row per step of 125 ms: the first values of each pin, top to bottom.
    const char* const labels[] = {"SIN", "REC", "TRI", "RUP", "DWN"};
    const double r = std::sqrt(2.0);
    const double rows[][5] = {
        {r, 2, -1, -1.5, 1.5},     // 1/8 period
        {2, 2, 0, -1, 1},          // 1/4
        {r, 2, 1, -0.5, 0.5},      // 3/8
        {-r, -2, 1, 0.5, -0.5},    // 5/8 (after a step of 250 ms)
        {-2, -2, 0, 1, -1},        // 3/4
        {-r, -2, -1, 1.5, -1.5},   // 7/8
    };
    // The half period is skipped, since the square changes sign there and the triangle turns. The
    // fourth row is therefore reached with a single step of 2 * 125 ms.
    const int stepsBefore[] = {1, 1, 1, 2, 1, 1};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(pins[static_cast<std::size_t>(p)]->PinLabel, labels[p]);
    // The ramp generator likewise: "Y", "T", "RUN" from the top.
    const auto ramp = NewObject<TBTRampenGenerator>();
    std::vector<std::string> rampLabels;
    for (const TBauteilPin* pin : OutputsFromTop(*ramp)) rampLabels.push_back(pin->PinLabel);
    EXPECT_EQ(rampLabels, (std::vector<std::string>{"Y", "T", "RUN"}));
    h.Start();
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        StepMs(h, 125 * stepsBefore[row]);
        for (std::size_t p = 0; p < 5; ++p) {
            EXPECT_NEAR(static_cast<double>(pins[p]->Value), rows[row][p], 1e-9) << labels[p] << " row " << row;
        }
    }
}

// Frequencies of 0, -3 and an open input must all act as 0.001 Hz. After 250 s the phase is 0.25,
// so the sine is at its peak of 1.5 and the rising ramp at -1.5 + 3 * 0.25 = -0.75.
TEST_F(GeneratorTest, SignalGeneratorLowestFrequencyForZeroNegativeAndUnconnected) {
    auto& src = h.Add<TTestSource>(3);
    src.Set(0, 0.0L);
    src.Set(1, -3.0L);
    src.Set(2, 1.5L);
    std::vector<TBTFktGenerator*> gens;
    // The entry -1 leaves the frequency input open, while 0 and 1 pick the source output to
    // connect.
    for (const int frequencyOutput : {0, 1, -1}) {
        auto& gen = h.Add<TBTFktGenerator>();
        if (frequencyOutput >= 0) h.Connect(src, frequencyOutput, gen, 0);
        h.Connect(src, 2, gen, 1);
        gens.push_back(&gen);
    }
    h.Start();
    StepMs(h, 250000);  // 250 s: a quarter of the 1000 s period
    for (TBTFktGenerator* gen : gens) {
        EXPECT_NEAR(static_cast<double>(Out(*gen, SIN)), 1.5, 1e-9);
        EXPECT_NEAR(static_cast<double>(Out(*gen, RUP)), -0.75, 1e-9);
    }
}

// With A = -1 the square still starts at +1, and the triangle is shifted below zero. Its rising
// half fits A - 2|A| + 4|A|x: at x = 1/8 that is -1 - 2 + 0.5 = -2.5, and at 3/8 it is -1.5.
TEST_F(GeneratorTest, SignalGeneratorNegativeAmplitude) {
    auto& src = h.Add<TTestSource>(2);
    auto& gen = h.Add<TBTFktGenerator>();
    h.Connect(src, 0, gen, 0);
    h.Connect(src, 1, gen, 1);
    src.Set(0, 1.0L);
    src.Set(1, -1.0L);
    h.Start();
    // Steps of 125 ms: the square of |A|, a triangle between -3 and -1.
    const struct {
        long double rec;
        long double tri;
    } rows[] = {{1, -2.5L}, {1, -2}, {1, -1.5L}, {-1, -1.5L}, {-1, -2}, {-1, -2.5L}};
    // Step counts since the start at which a row is checked. Step 4 is left out because it lands
    // on the half period, where the square switches.
    const int at[] = {1, 2, 3, 5, 6, 7};
    int step = 0;
    for (std::size_t r = 0; r < 6; ++r) {
        // The counter runs on across the rows, so each row adds just the steps still lacking, for
        // example two between the third and the fourth.
        while (step < at[r]) {
            StepMs(h, 125);
            ++step;
        }
        EXPECT_EQ(Out(gen, REC), rows[r].rec) << step;
        EXPECT_NEAR(static_cast<double>(Out(gen, TRI)), static_cast<double>(rows[r].tri), 1e-9) << step;
    }
}

// A long step can leave the phase beyond one period, and the ramp then overshoots its amplitude:
// -1 + 2 * 1.5 = 2 with A = 1. Later steps work the surplus off, one period at a time, even if no
// time passes.
TEST_F(GeneratorTest, SignalGeneratorDropsOnePeriodPerStep) {
    auto& src = h.Add<TTestSource>(2);
    auto& gen = h.Add<TBTFktGenerator>();
    h.Connect(src, 0, gen, 0);
    h.Connect(src, 1, gen, 1);
    src.Set(0, 1.0L);
    src.Set(1, 1.0L);
    h.Start();
    StepMs(h, 2500);  // 2.5 periods in one step: x = 1.5
    EXPECT_NEAR(static_cast<double>(Out(gen, RUP)), 2.0, 1e-9);
    StepMs(h, 0);  // the next step catches up one period: x = 0.5
    EXPECT_NEAR(static_cast<double>(Out(gen, RUP)), 0.0, 1e-9);
    StepMs(h, 250);
    EXPECT_NEAR(static_cast<double>(Out(gen, RUP)), 0.5, 1e-9);
    // At 1 Hz the phase time in seconds equals x: 0.5 left after catching up plus 0.25 from the
    // last step.
    EXPECT_NEAR(gen.PhaseTime, 0.75, 1e-12);
}

// The output toggles once the accumulated time exceeds the current duration, and that duration is
// then subtracted. With 125 ms and 0.5 s, step 4 reaches exactly 0.5 and stays low; step 5 reaches
// 0.625, goes high and carries 0.125 on. In the last case the low time counts as 0, so the first
// step already goes high.
TEST_F(GeneratorTest, PulseGeneratorCarriesTheRemainder) {
    struct Case {
        int stepMs;
        long double th;
        long double tl;
        const char* levels;  // after each step
    };
    const Case cases[] = {
        {125, 0.5L, 0.5L, "0000111100001111"},
        {375, 0.5L, 0.5L, "010010110"},  // without the carry it would go 0101...
        {125, 0.0L, 0.0L, "10101"},
        {125, 1.0L, -1.0L, "1111111101"},  // TL -1 counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        // A fresh circuit gives each case a low start with nothing accumulated, although the clock
        // runs on from the case before.
        CircuitHarness circuit;
        auto& src = circuit.Add<TTestSource>(2);
        auto& pulse = circuit.Add<TBTPulse>();
        circuit.Connect(src, 0, pulse, 0);
        circuit.Connect(src, 1, pulse, 1);
        src.Set(0, c.th);
        src.Set(1, c.tl);
        circuit.Start();
        EXPECT_FALSE(High(pulse, 0));
        std::string levels;
        // The expected string also sets the number of steps, so a case can be lengthened just by
        // adding characters.
        for (std::size_t i = 0; c.levels[i] != '\0'; ++i) {
            StepMs(circuit, c.stepMs);
            levels += High(pulse, 0) ? '1' : '0';
        }
        EXPECT_EQ(levels, c.levels);
    }
}

// With both durations at 0, any positive elapsed time toggles the output, even 1 ns, but 0 does
// not exceed 0. A step without time must therefore hold the level, whether low or high.
TEST_F(GeneratorTest, PulseGeneratorNeedsElapsedTimeAndStartsLowEachRun) {
    auto& src = h.Add<TTestSource>(2);
    auto& pulse = h.Add<TBTPulse>();
    h.Connect(src, 0, pulse, 0);
    h.Connect(src, 1, pulse, 1);
    h.Start();
    StepMs(h, 0, 3);  // TH = TL = 0, no time passed: no toggle
    EXPECT_FALSE(High(pulse, 0));
    clock.AdvanceNs(1);
    h.Step();
    EXPECT_TRUE(High(pulse, 0));
    StepMs(h, 0);
    EXPECT_TRUE(High(pulse, 0));
    clock.AdvanceNs(1);
    h.Step();
    EXPECT_FALSE(High(pulse, 0));
    // This third toggle leaves the output high before the stop. Without it the run would end low,
    // and the check for a low start would prove nothing.
    clock.AdvanceNs(1);
    h.Step();
    h.Stop();
    h.Start();
    EXPECT_FALSE(High(pulse, 0));
    EXPECT_FALSE(pulse.State);
    EXPECT_EQ(pulse.Accumulated, 0.0);
}

// Gives each ramp test a running circuit with an idle ramp: RUN is high, "Y" shows Y0 = 7, and the
// values for a ramp from 0 to 10 in 2 s are waiting at the inputs. A test starts the ramp by
// setting RUN to 0.
class RampTest : public GeneratorTest {
protected:
    // Input indices, used for the source outputs as well, since both are wired one to one.
    enum { Y1, Y2, T, Y0, RUN };
    // Output indices, with an O in front to keep them apart from the inputs T and RUN. As with the
    // signal generator, the last one is the top pin.
    enum { ORUN, OT, OY };
    TTestSource* src = nullptr;
    TBTRampenGenerator* ramp = nullptr;

    void SetUp() override {
        src = &h.Add<TTestSource>(5);
        ramp = &h.Add<TBTRampenGenerator>();
        for (int i = 0; i < 5; ++i) h.Connect(*src, i, *ramp, i);
        src->Set(Y1, 0);
        src->Set(Y2, 10);
        src->Set(T, 2);
        src->Set(Y0, 7);
        src->Set(RUN, 5);
        h.Start();
        // RUN must have been seen high before a low counts as a falling edge. The second step then
        // writes Y0 to "Y", which the tests rely on as their starting value.
        StepMs(h, 250, 2);  // the first step only takes the high level
    }
};

// The time of the edge step does not count towards the ramp. Four further steps give t = 1 and Y =
// 0 + 10 * 1 / 2 = 5. At t = 2 exactly the ramp is still running; it ends once t is greater than
// T.
TEST_F(RampTest, RunsOneRampAfterTheFallingEdge) {
    EXPECT_EQ(Out(*ramp, OY), 7.0L);
    src->Set(Y0, 8);
    src->Set(RUN, 0);
    StepMs(h, 250);  // the edge step writes nothing else
    EXPECT_EQ(Out(*ramp, OY), 7.0L);
    EXPECT_TRUE(High(*ramp, ORUN));
    // If the end value were read live, "Y" would show 100 * 1 / 2 = 50 at t = 1 instead of 5.
    src->Set(Y2, 100);  // latched: no effect on this ramp
    StepMs(h, 250, 4);
    EXPECT_EQ(Out(*ramp, OY), 5.0L);
    EXPECT_EQ(Out(*ramp, OT), 1.0L);
    StepMs(h, 250, 4);
    EXPECT_EQ(Out(*ramp, OY), 10.0L);
    EXPECT_EQ(Out(*ramp, OT), 2.0L);
    EXPECT_TRUE(High(*ramp, ORUN));
    StepMs(h, 250);  // t = 2.25: the ramp ends, "Y" keeps its value for this step
    EXPECT_FALSE(High(*ramp, ORUN));
    EXPECT_EQ(Out(*ramp, OT), 2.0L);
    EXPECT_EQ(Out(*ramp, OY), 10.0L);
    // Only the step after the end goes back to following Y0, which has been 8 since before the
    // edge.
    StepMs(h, 250);
    EXPECT_EQ(Out(*ramp, OY), 8.0L);
}

// One edge step and two ramp steps give t = 0.5 and Y = 2.5. The aborting step leaves "Y" alone,
// and following steps return it to Y0 while "T" keeps the time of the abort.
TEST_F(RampTest, RisingEdgeAborts) {
    src->Set(RUN, 0);
    StepMs(h, 250, 3);
    EXPECT_EQ(Out(*ramp, OY), 2.5L);
    src->Set(RUN, 5);
    StepMs(h, 250);
    EXPECT_FALSE(High(*ramp, ORUN));
    EXPECT_EQ(Out(*ramp, OY), 2.5L);
    // Eight steps are 2 s, enough for an uninterrupted ramp to have moved "T" well past 0.5.
    StepMs(h, 250, 8);
    EXPECT_EQ(Out(*ramp, OY), 7.0L);
    EXPECT_EQ(Out(*ramp, OT), 0.5L);
    // A new falling edge restarts from Y1.
    src->Set(RUN, 0);
    // One step for the edge and one of ramp time: 10 * 0.25 / 2 = 1.25. Continuing from the
    // aborted ramp would give a higher value.
    StepMs(h, 250, 2);
    EXPECT_EQ(Out(*ramp, OY), 1.25L);
}

// With T = 0 the edge still raises RUN for one step. In the next, t = 0.25 is already past T, so
// the ramp ends before any value is computed and "Y" and "T" keep what they showed while idle.
TEST_F(RampTest, ZeroTimeEndsWithoutWritingY) {
    src->Set(T, 0);
    src->Set(RUN, 0);
    StepMs(h, 250);
    EXPECT_TRUE(High(*ramp, ORUN));
    StepMs(h, 250);
    EXPECT_FALSE(High(*ramp, ORUN));
    EXPECT_EQ(Out(*ramp, OY), 7.0L);
    EXPECT_EQ(Out(*ramp, OT), 0.0L);
}

// An open RUN input gives no high level, hence no falling edge, and "Y" follows Y0 through 5 s of
// steps. Plain indices are used because the named ones belong to RampTest; input 3 is Y0.
TEST_F(GeneratorTest, RampWithUnconnectedRunNeverStarts) {
    auto& src = h.Add<TTestSource>(1);
    auto& ramp = h.Add<TBTRampenGenerator>();
    h.Connect(src, 0, ramp, 3);
    src.Set(0, 4.0L);
    h.Start();
    StepMs(h, 500, 10);
    EXPECT_EQ(Out(ramp, 2), 4.0L);  // "Y"
    EXPECT_FALSE(ramp.Running);
    EXPECT_FALSE(High(ramp, 0));  // "RUN"
}

// In digital mode there are as many outputs as the maximum has binary digits: 255 needs 8, 256
// needs 9. Zero and negative maxima still keep one output, and analogue mode has a single "A".
TEST_F(GeneratorTest, RandomOutputCountFollowsTheMaximum) {
    auto rnd = NewObject<TBTRandom>();
    struct Row {
        bool digital;
        int maximum;
        int outputs;
    };
    // One object goes through all rows, so the outputs must shrink and grow again, and finally
    // turn back from digital to analogue.
    const Row rows[] = {{true, 255, 8}, {true, 256, 9}, {true, 2, 2}, {true, 1, 1}, {true, 0, 1}, {true, -7, 1}, {false, 255, 1}};
    for (const Row& r : rows) {
        rnd->Digital = r.digital;
        rnd->Maximum = r.maximum;
        rnd->ApplyMode();
        ASSERT_EQ(static_cast<int>(rnd->Outputs.size()), r.outputs) << r.maximum;
        // The digital outputs read "B0", "B1" ... from the top.
        std::vector<std::string> labels, expected;
        for (const TBauteilPin* pin : OutputsFromTop(*rnd)) labels.push_back(pin->PinLabel);
        for (int k = 0; k < r.outputs; ++k) expected.push_back(r.digital ? "B" + std::to_string(k) : std::string("A"));
        EXPECT_EQ(labels, expected) << r.maximum;
    }
}

// Both generators get the same range, so a difference between them can only come from their seeds.
// The upper limit is exclusive in analogue mode.
TEST_F(GeneratorTest, RandomAnalogNewValueEveryFifthStepSameSequenceEachRun) {
    auto& a = h.Add<TBTRandom>();
    auto& b = h.Add<TBTRandom>();
    for (TBTRandom* r : {&a, &b}) {
        r->Minimum = 0;
        r->Maximum = 10;
    }
    // Starting inside the lambda makes the count of five begin anew with each run. The steps do
    // not advance the clock, so both runs seed from the same time. Thirty steps yield six values.
    auto run = [&] {
        std::vector<long double> values;
        h.Start();
        long double previous = Out(a, 0);
        for (int step = 1; step <= 30; ++step) {
            h.Step();
            const long double v = Out(a, 0);
            if (step % 5 == 0) {
                EXPECT_NE(v, previous) << step;
                EXPECT_GE(v, 0.0L);
                EXPECT_LT(v, 10.0L);
                values.push_back(v);
            } else {
                EXPECT_EQ(v, previous) << step;
            }
            previous = v;
        }
        h.Stop();
        return values;
    };
    const std::vector<long double> first = run();
    EXPECT_NE(Out(a, 0), Out(b, 0));  // two generators seeded at the same moment differ
    EXPECT_EQ(run(), first);          // the fixed fake clock gives the same sequence
}

// The maximum 3 alone decides on two outputs, while the values span -4 to 3. The pins show the low
// two bits: -4 gives 00, -1 gives 11 and so does 3.
TEST_F(GeneratorTest, RandomDigitalBitsAreTwosComplementOfTheRange) {
    auto& rnd = h.Add<TBTRandom>();
    rnd.Digital = true;
    rnd.Minimum = -4;
    rnd.Maximum = 3;
    rnd.ApplyMode();
    ASSERT_EQ(rnd.Outputs.size(), 2u);
    // The clock must be moved before the start and left alone until the reference is built,
    // because both seeds are taken from the current time and the component's number.
    clock.AdvanceNs(123456789);
    h.Start();
    // The same source, seeded the same way, gives the values the bits must show.
    platform::RandomSource reference(platform::ClockSeed(static_cast<uint64_t>(rnd.Number)));
    // Bit k on the k-th pin from the top ("B0" topmost).
    const std::vector<const TBauteilPin*> pins = OutputsFromTop(rnd);
    ASSERT_EQ(pins[0]->PinLabel, "B0");
    ASSERT_EQ(pins[1]->PinLabel, "B1");
    std::set<int> patterns;
    for (int i = 0; i < 200; ++i) {
        h.Step(5);
        // One draw per five steps keeps the reference in step with the component; an extra draw
        // would shift all later comparisons. The digital range includes its maximum, hence 3 -
        // (-4) + 1 = 8 values, moved down by 4.
        const auto value = static_cast<int>(reference.NextBelow(8)) - 4;
        ASSERT_GE(value, -4);
        const int shown = (pins[1]->Value >= 2.5L ? 2 : 0) + (pins[0]->Value >= 2.5L ? 1 : 0);
        ASSERT_EQ(shown, value & 3) << value;
        patterns.insert(shown);
    }
    // All four patterns must turn up, which rules out a bit that is stuck.
    EXPECT_EQ(patterns.size(), 4u);
}

// The dialog is filled in twice by the same script, first cancelled and then confirmed, so the
// unchanged values after the first pass show that the edits are held back until confirmation.
TEST_F(GeneratorTest, RandomRecordHintAndDialog) {
    test::ScopedLanguage language(1);
    auto rnd = NewObject<TBTRandom>();
    EXPECT_TRUE(rnd->GetHintText().ends_with("\r0...1"));
    test::TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& d) {
        auto* mode = test::TScriptedPresenter::Row<TComboProp>(d, "Output");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->ComboEditor().Items(), (std::vector<std::string>{"Analogue", "Digital"}));
        mode->ComboEditor().UserSelect(1);
        for (const char* caption : {"Range [min]", "Range [max]"}) {
            auto* spin = test::TScriptedPresenter::Row<TSpinProp>(d, caption);
            ASSERT_NE(spin, nullptr) << caption;
            EXPECT_EQ(spin->SpinEditor().MinValue(), -99999);
            EXPECT_EQ(spin->SpinEditor().MaxValue(), 99999);
        }
        test::TScriptedPresenter::Row<TSpinProp>(d, "Range [min]")->SpinEditor().SetValue(-20);
        test::TScriptedPresenter::Row<TSpinProp>(d, "Range [max]")->SpinEditor().SetValue(40);
    };
    // The presenter returns 2 for Cancel and, further down, 1 for OK.
    presenter.Result = 2;
    rnd->EditProperties();
    EXPECT_EQ(presenter.Caption, "Random");
    EXPECT_EQ(presenter.HelpContext, 18545);
    EXPECT_FALSE(rnd->Digital);  // Cancel changes nothing
    EXPECT_EQ(rnd->Maximum, 1);
    presenter.Result = 1;
    rnd->EditProperties();
    EXPECT_TRUE(rnd->Digital);
    EXPECT_EQ(rnd->Minimum, -20);
    EXPECT_EQ(rnd->Maximum, 40);
    // The new maximum of 40 is 101000 in binary, so confirming must also rebuild the outputs to
    // six.
    EXPECT_EQ(rnd->Outputs.size(), 6u);
    EXPECT_TRUE(rnd->GetHintText().ends_with("\rdigital"));

    auto copy = NewObject<TBTRandom>();
    // Reading the record has to restore the outputs along with the mode and the range, as the copy
    // began with the default single one.
    test::ReadRecord(*copy, test::RecordOf(*rnd));
    EXPECT_TRUE(copy->Digital);
    EXPECT_EQ(copy->Minimum, -20);
    EXPECT_EQ(copy->Maximum, 40);
    EXPECT_EQ(copy->Outputs.size(), 6u);
    EXPECT_EQ(OutputsFromTop(*copy)[5]->PinLabel, "B5");
}

// The level must be there right after the start, before any step, so that other components find it
// in their first step.
TEST_F(GeneratorTest, SupplyDrivesHighFromTheRunStart) {
    auto& vcc = h.Add<TBTVcc>();
    h.Start();
    EXPECT_EQ(Out(vcc, 0), 5.0L);
    h.Step(3);
    EXPECT_EQ(Out(vcc, 0), 5.0L);
}

}  // namespace
}  // namespace nemrix
