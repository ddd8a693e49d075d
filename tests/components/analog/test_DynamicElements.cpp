/*
 * Steps the time-based analogue elements on a fake clock, compares their outputs with values
 * worked out by hand, and checks their identity, records, dialogs and restarts. A typical timing
 * test makes an element, attaches sources to its pins with Drive, calls SimStart, then advances
 * the clock before each Calculate and reads the result with Out. Elapsed time comes from that
 * clock alone, so a Calculate without an advance sees no time pass. Sample-rate index 0 means
 * continuous calculation, while the higher indexes used here sample on a period. Tests that create
 * objects by class name call RegisterAnalogComponents first.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_DT1_Glied.h"
#include "components/analog/BT_Differenzierer.h"
#include "components/analog/BT_Integrierer.h"
#include "components/analog/BT_PT1_Glied.h"
#include "components/analog/BT_PD_Regler.h"
#include "components/analog/BT_PID_Regler.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/analog/BT_PT2_Glied.h"
#include "components/analog/BT_Random.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "core/stream/RealCodecs.h"
#include "platform/Clock.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// One count is one nanosecond, so a time in counts can be handed to AdvanceNs unchanged, and 250 *
// kMs is 250 ms.
constexpr int64_t kMs = 1000000;  // fake counter: 1 GHz

// Sample-rate indexes of the table.
constexpr int kMax = 0;
// The period behind this index is slightly longer than 100 ms. On a 1 ms grid the first sample
// therefore falls in step 101, not in step 100.
constexpr int k100ms = 7;
constexpr int k1s = 10;

// The clock is declared before the scope object that refers to it. Members are destroyed in
// reverse order, so the scope ends while the clock still exists.
class DynamicElements : public ::testing::Test {
protected:
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};

    // Moves the fake clock to the absolute time t (in counts) and calculates.
    template <class T>
    void StepAt(T& c, int64_t t) {
        // Advances by the difference to the current reading, so t must not lie before it. Two
        // elements stepped to the same t would see the same time.
        clock.AdvanceNs(t - clock.PerformanceCounter());
        c.Calculate();
    }
};

// The component base record as a file of the given version holds it: the pin inversion flags from
// version 3 on, the run-time flag and the caption from version 40 on.
QByteArray BaseRecordOfVersion(TIOBauteil& c, int version) {
    // Only the layout follows the version argument: the number written first is the component's
    // own RecordVersion, and a reader is told the file version separately. Pin flags are written
    // as false, so the result matches a component without inverted pins.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in an inner block, so it is gone before the bytes are taken from the
        // buffer.
        TWriter writer(&buffer);
        writer.WriteInteger(int32_t{c.RecordVersion});
        writer.WriteInteger(int32_t{c.X});
        writer.WriteInteger(int32_t{c.Y});
        writer.WriteInteger(static_cast<int32_t>(c.Inputs.size()));
        writer.WriteInteger(static_cast<int32_t>(c.Outputs.size()));
        writer.WriteBoolean(c.Mirrored);
        if (version >= 3) {
            for (std::size_t i = 0; i < c.Inputs.size() + c.Outputs.size(); ++i) writer.WriteBoolean(false);
        }
        if (version >= 40) {
            writer.WriteBoolean(c.RuntimeAdjustable);
            writer.WriteString(c.Caption);
        }
    }
    return buffer.data();
}

}  // namespace

// Tag, help number and pin labels are checked once in language 0, while the type name is asked for
// again in each language from the same object. It therefore has to follow the language at the time
// of the call and not the one at construction.
TEST(DynamicElementsIdentity, ClassesAreRegisteredWithTheirIdentity) {
    ScopedLanguage guard(0);
    RegisterAnalogComponents();
    struct Info {
        const char* cls;
        const char* tag;
        const char* names[3];
        int help;
        std::vector<std::string> inputs;
        const char* output;
    };
    const Info infos[] = {
        {"TBTIntegrierer", "INT", {"Integrierer", "Integral", "Int\xE9grale"}, 18485, {"E", "/RST"}, "A"},
        {"TBTDifferenzierer", "DIF", {"Differenzierer", "Differential", "Diff\xE9rentiel"}, 18490, {"X", "/RST"}, "Y"},
        {"TBTPT1", "PT1-", {"PT1", "PT1", "PT1"}, 18838, {"X", "P", "1/T1", "/RST"}, "Y"},
        {"TBTPT2", "PT2-", {"PT2", "PT2", "PT2"}, 18841, {"X", "P", "1/T", "D", "/RST"}, "Y"},
        {"TBTDT1", "DT1-", {"DT1", "DT1", "DT1"}, 18842, {"X", "KD", "T1"}, "Y"},
    };
    for (const Info& info : infos) {
        SCOPED_TRACE(info.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(info.cls);
        // The pointer form of the cast gives null for an unregistered or unsuitable class, which
        // the ASSERT turns into a clean end of the test before c is used.
        auto* c = dynamic_cast<TSampledBT*>(object.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, info.tag);
        EXPECT_EQ(c->HelpContext, info.help);
        EXPECT_TRUE(c->HasDialog);
        EXPECT_TRUE(c->ElementClassName.empty());
        EXPECT_EQ(c->Sample.Index, 0);
        // A new element is continuous: index 0 goes with the period -1, which is a marker and not
        // a time.
        EXPECT_EQ(c->Sample.Period, -1.0L);
        ASSERT_EQ(c->Inputs.size(), info.inputs.size());
        for (std::size_t i = 0; i < info.inputs.size(); ++i) EXPECT_EQ(c->Inputs[i]->PinLabel, info.inputs[i]);
        ASSERT_EQ(c->Outputs.size(), 1u);
        EXPECT_EQ(c->Outputs[0]->PinLabel, info.output);
        for (int lang = 0; lang < 3; ++lang) {
            ScopedLanguage l(lang);
            EXPECT_EQ(c->GetTypeName(), info.names[lang]);
        }
    }
}

TEST_F(DynamicElements, IntegratorContinuousAndSampled) {
    auto in = NewObject<TBTIntegrierer>();
    // Only the first pin is driven. The integral is still expected to grow, so an undriven "/RST"
    // has to count as released.
    auto source = Drive(*in, {2});
    in->SimStart();
    for (int i = 0; i < 1000; ++i) {
        clock.AdvanceMs(1);
        in->Calculate();
    }
    // 1000 steps of 1 ms at input 2 add 0.002 each, which gives 2. The tolerance takes up the
    // rounding of the many small sums.
    EXPECT_NEAR(static_cast<double>(Out(*in)), 2.0, 1e-12);

    // "1 s", 250 ms steps: 0 until 1 s, then 2, 4, 6 at 1, 2, 3 s.
    auto s = NewObject<TBTIntegrierer>();
    s->Sample.Select(k1s);
    auto s2 = Drive(*s, {2});
    s->SimStart();
    const int64_t t0 = clock.PerformanceCounter();
    for (int k = 1; k <= 12; ++k) {
        StepAt(*s, t0 + k * 250 * kMs);
        // k / 4 is an integer division that counts the full seconds: k = 3 (750 ms) gives 0, k = 7
        // (1750 ms) gives 1 and so 2.0.
        EXPECT_EQ(Out(*s), 2.0L * (k / 4)) << k;
    }
}

TEST_F(DynamicElements, IntegratorOnASlowBoardMakesUpOneSamplePerStep) {
    auto in = NewObject<TBTIntegrierer>();
    in->Sample.Select(k1s);
    auto source = Drive(*in, {2});
    in->SimStart();
    const int64_t t0 = clock.PerformanceCounter();
    struct Step {
        int64_t ms;
        long double out;
    };
    // Each calculation takes at most one sample, worth 2 * 1 s = 2. At 9000 ms nine samples are
    // due but only three are taken, so the output is 6. The close steps that follow each make up
    // one, until the ninth sample at 9600 ms gives 18. Nothing is due again before 10000 ms.
    const Step steps[] = {{3000, 2},  {6000, 4},  {9000, 6},  {9100, 8},  {9200, 10}, {9300, 12}, {9400, 14},
                          {9500, 16}, {9600, 18}, {9700, 18}, {9800, 18}, {9900, 18}, {10000, 20}};
    for (const Step& s : steps) {
        StepAt(*in, t0 + s.ms * kMs);
        EXPECT_EQ(Out(*in), s.out) << s.ms;
    }
}

TEST_F(DynamicElements, IntegratorResetAndRetainedValue) {
    auto in = NewObject<TBTIntegrierer>();
    // The number becomes part of the section name in the state file: tag INT and number 1 under
    // "MAIN" give "MAIN.INT1". It has to be set before the state is saved or loaded.
    in->SetNumber(1);
    auto source = Drive(*in, {2, 0});  // "/RST" low
    in->SimStart();
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMs(100);
        in->Calculate();
        EXPECT_EQ(Out(*in), 0.0L);
    }
    source->Set(1, 5);  // released: the time base restarted at the last step
    clock.AdvanceMs(500);
    in->Calculate();
    // 2 * 0.5 s = 1. If the 500 ms spent in reset counted as well, the result would be 2.
    EXPECT_NEAR(static_cast<double>(Out(*in)), 1.0, 1e-15);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    in->SaveState(ini, "MAIN");
    EXPECT_EQ(ini.ReadString("MAIN.INT1", "Value", ""), "1");
    // Replaces the saved 1 with a value the element never had, so that the 7.5 below can only come
    // from the file.
    ini.WriteFloat("MAIN.INT1", "Value", 7.5);
    // The start comes before the load because it clears the integral; in the other order the
    // loaded value would be lost. The next 500 ms then add 1 to 7.5.
    in->SimStart();
    in->LoadState(ini, "MAIN", false);
    EXPECT_EQ(Out(*in), 7.5L);  // before the first step
    clock.AdvanceMs(500);
    in->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*in)), 8.5, 1e-15);
}

TEST_F(DynamicElements, DifferentiatorContinuous) {
    // Ramp of 1 V/s, 1 ms steps, filter off: 1.0 from the second step.
    auto d = NewObject<TBTDifferenzierer>();
    auto source = Drive(*d, {0});
    d->SimStart();
    for (int k = 1; k <= 50; ++k) {
        clock.AdvanceMs(1);
        source->Set(0, 0.001L * k);
        d->Calculate();
        if (k >= 2) { ASSERT_NEAR(static_cast<double>(Out(*d)), 1.0, 1e-9) << k; }
    }
    // Two calculations at the same counter reading keep the output; the next one takes the
    // slope over the whole interval.
    source->Set(0, 0.5L);
    d->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*d)), 1.0, 1e-9);
    clock.AdvanceMs(2);
    source->Set(0, 0.054L);
    d->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*d)), 2.0, 1e-9);  // (0.054 - 0.050) / 2 ms

    // With the filter at 10 Hz the same ramp reaches the slope within 1 % after 1 s.
    auto f = NewObject<TBTDifferenzierer>();
    // The filter delays the ramp, so the slope is approached and not met at once. The check waits
    // for 1000 steps and allows 1 %.
    f->InputFilter.Enabled = true;
    auto s2 = Drive(*f, {0});
    f->SimStart();
    for (int k = 1; k <= 1000; ++k) {
        clock.AdvanceMs(1);
        s2->Set(0, 0.001L * k);
        f->Calculate();
    }
    EXPECT_NEAR(static_cast<double>(Out(*f)), 1.0, 0.01);
}

TEST_F(DynamicElements, DifferentiatorSampled) {
    // "100 ms", constant 3 from the start: 3 / T in the first step at or after 100 ms, then 0.
    auto d = NewObject<TBTDifferenzierer>();
    d->Sample.Select(k100ms);
    const long double period = d->Sample.Period;
    EXPECT_EQ(period, SampleRatePeriod(k100ms));
    // The excess over 0.1 s is tiny, but it decides which 1 ms step takes a sample, so the test
    // pins it down.
    EXPECT_NEAR(static_cast<double>(period), 0.10000000000002274, 1e-17);
    auto source = Drive(*d, {3});
    d->SimStart();
    for (int k = 1; k <= 250; ++k) {
        clock.AdvanceMs(1);
        d->Calculate();
        // The sample in step 101 sees the input go from 0 to 3, the one in step 201 sees no
        // change. The slope is divided by the nominal period, not by the 101 ms that really
        // passed: about 30, where the real time would give about 29.7.
        const long double want = k < 101 ? 0.0L : (k < 201 ? 3.0L / period : 0.0L);
        ASSERT_EQ(Out(*d), want) << k;
    }

    // With an input that changes every step, every sample takes exactly one new value: over 2500
    // samples each falls in the first 1 ms step at or after stamp + k T, across the rebase too.
    auto r = NewObject<TBTDifferenzierer>();
    r->Sample.Select(k100ms);
    auto s2 = Drive(*r, {0});
    r->SimStart();
    const int64_t stamp = clock.PerformanceCounter();
    int samples = 0;
    // The input equals the step number, so a changed LastInput shows both that a sample was taken
    // and in which step. The loop has no limit on steps: if a sample fails to come, the ASSERT on
    // taken and due ends the test in the step where it was due.
    for (int64_t step = 1; samples < 2500; ++step) {
        const int64_t now = stamp + step * kMs;
        s2->Set(0, static_cast<long double>(step));
        const long double before = r->LastInput;
        StepAt(*r, now);
        const bool taken = r->LastInput != before;
        // Due: the first step with now >= stamp + (samples + 1) T.
        const bool due =
            static_cast<long double>(now - stamp) >= static_cast<long double>(samples + 1) * period * 1e9L;
        ASSERT_EQ(taken, due) << "step " << step << ", sample " << samples + 1;
        if (taken) {
            ++samples;
            ASSERT_EQ(r->LastInput, static_cast<long double>(step));
        }
    }
}

TEST_F(DynamicElements, DifferentiatorResetRepeatsTheStart) {
    auto d = NewObject<TBTDifferenzierer>();
    auto source = Drive(*d, {4, 0});
    d->SimStart();
    clock.AdvanceMs(10);
    d->Calculate();
    EXPECT_EQ(Out(*d), 0.0L);
    // While "/RST" is low the previous input is held at 0 although the pin carries 4. That makes
    // the release look like a new start.
    EXPECT_EQ(d->LastInput, 0.0L);
    source->Set(1, 5);
    clock.AdvanceMs(10);
    d->Calculate();
    // The time base has to move along during the reset. Measured from the start of the run, the
    // slope would be 4 / 20 ms = 200.
    EXPECT_NEAR(static_cast<double>(Out(*d)), 400.0, 1e-9);  // 4 / 10 ms from the reset
}

// The pins are driven in the order X, P, 1/T1, and "/RST" is left open except in the last part.
// The table runs the same element continuously and on a 1 s period, where the step is as long as
// the time constant.
TEST_F(DynamicElements, PT1) {
    struct Row {
        const char* what;
        int rate;
        long double w;
        int steps;       // of 1 ms
        long double out;  // after the steps
        double tolerance;
    };
    // The first value is that of the stepwise calculation, 2 * (1 - 0.999^1000) = 1.26461, and not
    // the exact exponential 2 * (1 - 1/e) = 1.26424. At 1 s per sample, 1/T1 * T is 1, so S
    // reaches X in one go and the output is P * X = 2; a tolerance of 0 demands it exactly.
    const Row rows[] = {
        {"continuous, P 2, 1/T1 1, 1 s", kMax, 1, 1000, 1.2646091504580726L, 1e-12},
        {"1 s rate: s equals X at the first sample", k1s, 1, 1000, 2, 0},
        {"1 s rate: and stays", k1s, 1, 2500, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto p = NewObject<TBTPT1>();
        p->Sample.Select(row.rate);
        auto source = Drive(*p, {1, 2, row.w});
        p->SimStart();
        for (int i = 0; i < row.steps; ++i) {
            clock.AdvanceMs(1);
            p->Calculate();
        }
        EXPECT_NEAR(static_cast<double>(Out(*p)), static_cast<double>(row.out), row.tolerance);
    }

    // 1/T1 = 1e15: held within +-1e12 in continuous mode only.
    auto c = NewObject<TBTPT1>();
    // At 1 ms the product of 1/T1 and the step is 1e12. The first step takes S to about 1e12, the
    // second would multiply a difference of about -1e12 by 1e12 again, to about -1e24. Both
    // elements run on the same clock, so only the sampling mode differs.
    auto s1 = Drive(*c, {1, 1, 1e15L});
    c->SimStart();
    auto s = NewObject<TBTPT1>();
    s->Sample.Select(1);  // "1 ms"
    auto s2 = Drive(*s, {1, 1, 1e15L});
    s->SimStart();
    // Collected over all three steps, because it is not important in which of them the sampled
    // element passes the limit.
    long double largest = 0;
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(1);
        c->Calculate();
        s->Calculate();
        EXPECT_LE(std::fabs(c->S), 1e12L);
        largest = std::max(largest, std::fabs(s->S));
    }
    EXPECT_GT(largest, 1e12L);

    // "/RST" low: 0.
    auto r = NewObject<TBTPT1>();
    // X, P and 1/T1 would drive the output up, so a constant 0 is due to the fourth pin alone.
    auto s3 = Drive(*r, {1, 1, 1, 0});
    r->SimStart();
    for (int i = 0; i < 10; ++i) {
        clock.AdvanceMs(1);
        r->Calculate();
        EXPECT_EQ(Out(*r), 0.0L);
    }
}

TEST_F(DynamicElements, PT2DampedAndRinging) {
    // D = 1: approaches 1 without exceeding it; D = 0.1: overshoots above 1.7 and rings.
    auto damped = NewObject<TBTPT2>();
    // The pins are X, P, 1/T, D, so the two elements differ in the damping only. 20000 steps of 1
    // ms cover 20 time constants.
    auto s1 = Drive(*damped, {1, 1, 1, 1});
    damped->SimStart();
    auto ringing = NewObject<TBTPT2>();
    auto s2 = Drive(*ringing, {1, 1, 1, 0.1L});
    ringing->SimStart();
    long double peak = 0;
    int crossingsOfOne = 0;
    long double previous = 0;
    for (int i = 0; i < 20000; ++i) {
        clock.AdvanceMs(1);
        damped->Calculate();
        ringing->Calculate();
        ASSERT_LE(Out(*damped), 1.0L) << i;
        peak = std::max(peak, Out(*ringing));
        // The product is negative when two successive outputs lie on opposite sides of 1. With D =
        // 0.1 a crossing comes about every 3.2 s after the first at about 1.7 s, so 20 s leave
        // room for more than the 4 required.
        if ((previous - 1) * (Out(*ringing) - 1) < 0) ++crossingsOfOne;
        previous = Out(*ringing);
    }
    EXPECT_GT(Out(*damped), 0.99L);
    // A second-order element overshoots to 1 + exp(-pi D / sqrt(1 - D^2)), which is about 1.73 for
    // D = 0.1.
    EXPECT_GT(peak, 1.7L);
    EXPECT_GE(crossingsOfOne, 4);

    // Retained state: v and y restored, the output shows y before the first step.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    ringing->SetNumber(3);
    ringing->SaveState(ini, "MAIN");
    auto copy = NewObject<TBTPT2>();
    // The same number as the saved element, so that both use the same section of the file. The
    // start again precedes the load, as it would clear what was loaded.
    copy->SetNumber(3);
    copy->SimStart();
    copy->LoadState(ini, "MAIN", false);
    // The ringing element is used because its V is still in motion; both values are needed to
    // continue the oscillation. They pass through the settings file, hence the small tolerance.
    EXPECT_NEAR(static_cast<double>(copy->V), static_cast<double>(ringing->V), 1e-12);
    EXPECT_NEAR(static_cast<double>(copy->Y), static_cast<double>(ringing->Y), 1e-12);
    EXPECT_EQ(Out(*copy), copy->Y);
}

TEST_F(DynamicElements, DT1) {
    // T1 0, KD 1, ramp 2 V/s: a pure differentiator.
    auto pure = NewObject<TBTDT1>();
    auto s1 = Drive(*pure, {0, 1, 0});
    pure->SimStart();
    for (int k = 1; k <= 20; ++k) {
        clock.AdvanceMs(1);
        s1->Set(0, 0.002L * k);
        pure->Calculate();
        ASSERT_NEAR(static_cast<double>(Out(*pure)), 2.0, 1e-9) << k;
    }

    // T1 0.5, a step of X from 0 to 1: a kick of 1 / (0.5 + dt), decaying with 0.5 s.
    auto lag = NewObject<TBTDT1>();
    auto s2 = Drive(*lag, {0, 1, 0.5L});
    lag->SimStart();
    // X is changed after the start, so the step from 0 to 1 lies inside the run and meets a
    // previous input of 0.
    s2->Set(0, 1);
    clock.AdvanceMs(1);
    lag->Calculate();
    const long double kick = 1.0L / (0.5L + 0.001L);
    EXPECT_NEAR(static_cast<double>(Out(*lag)), static_cast<double>(kick), 1e-12);
    // The kick used the first millisecond, so 499 more steps complete 500 ms, one T1, and leave
    // about 1/e of the kick. The 2 % take up the difference between stepwise and exact decay.
    for (int i = 1; i < 500; ++i) {
        clock.AdvanceMs(1);
        lag->Calculate();
    }
    EXPECT_NEAR(static_cast<double>(Out(*lag)), static_cast<double>(kick * std::exp(-1.0L)),
                0.02 * static_cast<double>(kick * std::exp(-1.0L)));

    // T1 = -dt exactly: held; the next computation spans both intervals.
    const long double dt = static_cast<long double>(kMs) / 1e9L;
    const long double before = Out(*lag);
    s2->Set(2, -dt);
    clock.AdvanceMs(1);
    lag->Calculate();
    EXPECT_EQ(Out(*lag), before);
    s2->Set(2, 0);
    s2->Set(0, 1.004L);
    clock.AdvanceMs(1);
    lag->Calculate();
    // The held step must change neither the previous input nor the time stamp. X went from 1 to
    // 1.004 over both steps; with a stamp moved in the held step the result would be 4.
    EXPECT_NEAR(static_cast<double>(Out(*lag)), 2.0, 1e-9);  // 0.004 over 2 ms

    // A run started after X stayed constant while stopped: no kick.
    lag->SimStart();
    s2->Set(2, 0.5L);
    clock.AdvanceMs(1);
    lag->Calculate();
    EXPECT_EQ(Out(*lag), 0.0L);
    // A new element starts from a previous input of 0.
    auto fresh = NewObject<TBTDT1>();
    EXPECT_EQ(fresh->PreviousInput, 0.0L);

    // Sampled: at most once per period, with the real elapsed time.
    auto sampled = NewObject<TBTDT1>();
    sampled->Sample.Select(k100ms);
    auto s3 = Drive(*sampled, {0, 1, 0});
    sampled->SimStart();
    for (int k = 1; k <= 150; ++k) {
        clock.AdvanceMs(1);
        s3->Set(0, 0.001L * k);
        sampled->Calculate();
        if (k < 101) { ASSERT_EQ(Out(*sampled), 0.0L) << k; }
    }
    // The sampled DT1 divides by the real 101 ms; the nominal period would give 1.01. The 150
    // steps end before the second sample in step 201, so the output is still that of the first.
    EXPECT_NEAR(static_cast<double>(Out(*sampled)), 1.0, 1e-9);  // 0.101 over 101 ms
}

TEST(DynamicElementsRecords, SamplePeriodAndFilterRecords) {
    RegisterAnalogComponents();
    // Every class: the sample period right after the base record, byte for byte.
    std::vector<std::unique_ptr<TSampledBT>> all;
    all.push_back(NewObject<TBTIntegrierer>());
    all.push_back(NewObject<TBTDifferenzierer>());
    all.push_back(NewObject<TBTPT1>());
    all.push_back(NewObject<TBTPT2>());
    all.push_back(NewObject<TBTDT1>());
    for (auto& c : all) {
        SCOPED_TRACE(c->TypeTag);
        // An index other than the default 0, so that a period which is not written or not read
        // shows up in the comparison.
        c->Sample.Select(12);
        const QByteArray base = RecordOf(*c, true);
        const QByteArray record = RecordOf(*c);
        // The sample period takes eight bytes behind the base record: six from the rate table,
        // then the index as two bytes, low byte first, so 12 is 0C 00.
        QByteArray want(reinterpret_cast<const char*>(SampleRateTable()[12].Bytes.data()), 6);
        want.append('\x0C');
        want.append('\0');
        EXPECT_EQ(record.mid(base.size(), 8), want);
        std::unique_ptr<TBauteil> copy = CreateBoardObject(c->ClassName());
        ReadRecord(*copy, record);
        EXPECT_EQ(static_cast<TSampledBT&>(*copy).Sample.Index, 12);
        EXPECT_EQ(RecordOf(*copy), record);

        // A file of version 2 holding index 3 reads as index 10 (the period bytes as stored).
        QByteArray old = BaseRecordOfVersion(*c, 2) + record.mid(base.size(), 8);
        // The low byte of the index is the last but one byte, as the sample period ends this
        // record. Index and period come apart on purpose: 3 is translated to 10, the "1 s" entry,
        // while the stored period bytes of index 12 still read as 5.0.
        old[old.size() - 2] = 3;
        std::unique_ptr<TBauteil> older = CreateBoardObject(c->ClassName());
        ReadRecord(*older, old, 2);
        EXPECT_EQ(static_cast<TSampledBT&>(*older).Sample.Index, 10);
        EXPECT_EQ(static_cast<TSampledBT&>(*older).Sample.Period, 5.0L);
    }

    // The filter record: the differentiator's from version 40, the DT1's from 45.
    struct Gate {
        // Owns the element, while the pointer below refers to a filter inside it and is valid only
        // as long as this is.
        std::unique_ptr<TSampledBT> c;
        TFilter* filter;
        int version;
    };
    auto d = NewObject<TBTDifferenzierer>();
    auto t = NewObject<TBTDT1>();
    // Taken before the elements are moved into the table. Moving a unique_ptr leaves the element
    // where it is, so the addresses hold, while d and t themselves are null afterwards.
    TFilter* df = &d->InputFilter;
    TFilter* tf = &t->InputFilter;
    Gate gates[] = {{std::move(d), df, 40}, {std::move(t), tf, 45}};
    for (Gate& g : gates) {
        SCOPED_TRACE(g.c->TypeTag);
        // Settings that differ from the default, so that a filter lost on the way changes the
        // record.
        g.filter->Enabled = true;
        g.filter->K = 3.5L;
        const QByteArray record = RecordOf(*g.c);
        const QByteArray base = RecordOf(*g.c, true);
        // The layout just below the limit: 39 for the differentiator, where the base record also
        // lacks the run-time flag and the caption, and 44 for the DT1, where it has both. The
        // eight bytes of the sample period follow, then nothing.
        const QByteArray withoutFilter =
            BaseRecordOfVersion(*g.c, g.version - 1) + record.mid(base.size(), 8);

        std::unique_ptr<TBauteil> current = CreateBoardObject(g.c->ClassName());
        ReadRecord(*current, record, static_cast<uint8_t>(g.version));
        auto& cur = static_cast<TSampledBT&>(*current);
        EXPECT_EQ(RecordOf(cur), record);

        std::unique_ptr<TBauteil> older = CreateBoardObject(g.c->ClassName());
        ReadRecord(*older, withoutFilter, static_cast<uint8_t>(g.version - 1));
        // Without a filter record the settings of a new element must remain. The comparison takes
        // the part behind the base record, the sample period and the filter.
        const QByteArray defaults = RecordOf(*CreateBoardObject(g.c->ClassName()));
        EXPECT_EQ(RecordOf(*older).right(defaults.size() - base.size()), defaults.mid(base.size()));

        // A damaged filter record: the read error, the component unchanged.
        std::unique_ptr<TBauteil> victim = CreateBoardObject(g.c->ClassName());
        // The cut takes three bytes off the end, so the base record and the sample period are
        // complete and the error arises in the filter. The sample period read before it must not
        // have been adopted either.
        EXPECT_THROW(ReadRecord(*victim, record.left(record.size() - 3), static_cast<uint8_t>(g.version)),
                     EReadError);
        auto& v = static_cast<TSampledBT&>(*victim);
        EXPECT_EQ(v.Sample.Index, 0);
        EXPECT_EQ(RecordOf(v).mid(RecordOf(v, true).size()),
                  RecordOf(*CreateBoardObject(g.c->ClassName())).mid(RecordOf(v, true).size()));
    }
}

TEST(DynamicElementsDialogs, RowsAndCancel) {
    ScopedLanguage guard(0);
    RegisterAnalogComponents();
    TScriptedPresenter presenter;
    struct Case {
        const char* cls;
        bool filter;
    };
    const Case cases[] = {{"TBTIntegrierer", false},
                          {"TBTDifferenzierer", true},
                          {"TBTPT1", false},
                          {"TBTPT2", false},
                          {"TBTDT1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(c.cls);
        auto& e = static_cast<TSampledBT&>(*object);
        for (bool running : {false, true}) {
            // The flag is global. The option rows with the name and the run-time setting belong to
            // a stopped board and disappear during a run, while sample rate and filter stay
            // available.
            SetRunningFlag(running);
            presenter.Result = 2;
            presenter.Edit = nullptr;
            e.EditProperties();
            std::vector<std::string> want = {"Abtastrate"};
            if (c.filter) want.insert(want.end(), {"Filter", "Aktivieren", "Filter fo [Hz]"});
            if (!running) want.insert(want.end(), {"Optionen", "Name", "Zur Laufzeit einstellbar"});
            // Compares the whole list, so an additional row or another order is reported too.
            EXPECT_EQ(presenter.RowCaptions, want);
        }
        SetRunningFlag(false);
        EXPECT_EQ(presenter.HelpContext, e.HelpContext);

        // Cancel after editing everything changes nothing.
        const QByteArray record = RecordOf(e);
        presenter.Result = 2;
        // The script changes the editors of the open dialog; the element takes the values over
        // only when the dialog ends with 1. The filter rows are looked up with a null check
        // because three of the classes have none.
        presenter.Edit = [](TPropDialog& d) {
            TScriptedPresenter::Row<TComboProp>(d, "Abtastrate")->ComboEditor().UserSelect(9);
            if (auto* fo = TScriptedPresenter::Row<TEditProp>(d, "Filter fo [Hz]")) fo->EditEditor().SetText("12.3456789");
            if (auto* on = TScriptedPresenter::Row<TCheckProp>(d, "Aktivieren")) on->CheckEditor().SetChecked(true);
        };
        EXPECT_EQ(e.EditProperties(), 2);
        EXPECT_EQ(RecordOf(e), record);

        // OK takes them.
        presenter.Result = 1;
        EXPECT_EQ(e.EditProperties(), 1);
        EXPECT_EQ(e.Sample.Index, 9);
        EXPECT_EQ(e.Sample.Period, 0.5L);
        if (auto* dif = dynamic_cast<TBTDifferenzierer*>(&e)) {
            EXPECT_TRUE(dif->InputFilter.Enabled);
            // The dialog shows the corner frequency in Hz, the element keeps it as 2 pi fo, about
            // 77.57 for this text. The narrow tolerance demands that all the typed digits are
            // used.
            EXPECT_NEAR(static_cast<double>(dif->InputFilter.K), 12.3456789 * 2 * M_PI, 1e-9);
        }
        if (auto* dt1 = dynamic_cast<TBTDT1*>(&e)) { EXPECT_TRUE(dt1->InputFilter.Enabled); }
    }
}

// The time-based elements and controllers given a new setting inside a run (a window of the run
// changed it, such as the sample rate) keep their state and their time stamp: the new setting takes
// effect in the next step; the random value keeps its step count. A start of a run
// resets them.
TEST_F(DynamicElements, ARestartInsideTheRunKeepsStateAndTimeStamp) {
    // Moves the clock far from kStamp, so that an element that takes a new time stamp cannot end
    // up with the old one by chance.
    clock.AdvanceMs(1000);
    constexpr int64_t kStamp = 5;
    // A component with its stamp at kStamp and its state at 2.
    const auto made = [](auto component, auto state) {
        component->Stamp = kStamp;
        // The state function returns a reference to the field, which is why the lambdas below name
        // long double& as their return type; without it they would return a copy and the
        // assignment would not reach the element.
        state(*component) = 2.0L;
        return std::unique_ptr<TIOBauteil>(std::move(component));
    };
    struct TCase {
        const char* name;
        std::unique_ptr<TIOBauteil> component;
        // Gets the element as its base class and casts to a reference, so a case with the wrong
        // class throws instead of passing.
        std::function<bool(const TIOBauteil&)> kept;
    };
    TCase cases[] = {
        {"integrator", made(NewObject<TBTIntegrierer>(), [](TBTIntegrierer& c) -> long double& { return c.Integral; }),
         [](const TIOBauteil& c) {
             const auto& i = dynamic_cast<const TBTIntegrierer&>(c);
             return i.Stamp == kStamp && i.Integral == 2.0L;
         }},
        {"differentiator",
         made(NewObject<TBTDifferenzierer>(), [](TBTDifferenzierer& c) -> long double& { return c.LastInput; }),
         [](const TIOBauteil& c) {
             const auto& d = dynamic_cast<const TBTDifferenzierer&>(c);
             return d.Stamp == kStamp && d.LastInput == 2.0L;
         }},
        {"PT1", made(NewObject<TBTPT1>(), [](TBTPT1& c) -> long double& { return c.S; }),
         [](const TIOBauteil& c) {
             const auto& p = dynamic_cast<const TBTPT1&>(c);
             return p.Stamp == kStamp && p.S == 2.0L;
         }},
        {"PT2", made(NewObject<TBTPT2>(), [](TBTPT2& c) -> long double& { return c.Y; }),
         [](const TIOBauteil& c) {
             const auto& p = dynamic_cast<const TBTPT2&>(c);
             return p.Stamp == kStamp && p.Y == 2.0L;
         }},
        {"DT1", made(NewObject<TBTDT1>(), [](TBTDT1& c) -> long double& { return c.Y; }),
         [](const TIOBauteil& c) {
             const auto& p = dynamic_cast<const TBTDT1&>(c);
             return p.Stamp == kStamp && p.Y == 2.0L;
         }},
        {"PI controller", made(NewObject<TBT_PI_Regler>(), [](TBT_PI_Regler& c) -> long double& { return c.Integral; }),
         [](const TIOBauteil& c) {
             const auto& p = dynamic_cast<const TBT_PI_Regler&>(c);
             return p.Stamp == kStamp && p.Integral == 2.0L;
         }},
        {"PID controller",
         made(NewObject<TBT_PID_Regler>(), [](TBT_PID_Regler& c) -> long double& { return c.Integral; }),
         [](const TIOBauteil& c) {
             const auto& p = dynamic_cast<const TBT_PID_Regler&>(c);
             return p.Stamp == kStamp && p.Integral == 2.0L;
         }},
        {"PD controller",
         made(NewObject<TBT_PD_Regler>(), [](TBT_PD_Regler& c) -> long double& { return c.PreviousError; }),
         [](const TIOBauteil& c) { return dynamic_cast<const TBT_PD_Regler&>(c).Stamp == kStamp; }},
        {"random value",
         [] {
             // Made separately because its state is an integer step count and no time stamp is
             // checked, so the helper above does not fit.
             auto r = NewObject<TBTRandom>();
             r->StepCounter = 3;
             return std::unique_ptr<TIOBauteil>(std::move(r));
         }(),
         [](const TIOBauteil& c) { return dynamic_cast<const TBTRandom&>(c).StepCounter == 3; }},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Marks the restart as one inside the run for as long as it exists. The block ends it
            // before SimStart below, which has to count as the start of a new run.
            const TRunRestart restart;
            RestartComponent(*c.component);
        }
        EXPECT_TRUE(c.kept(*c.component));
        c.component->SimStart();
        // Proves that the check can fail at all. Where stamp and state are joined by "and", a
        // reset of either one is enough to make it false.
        EXPECT_FALSE(c.kept(*c.component));
    }
}
