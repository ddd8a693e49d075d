/*
 * Runs the P, PI, PID and PD controllers against a fake clock, so that elapsed time is exact and
 * the integral and derivative can be worked out by hand. A typical test wires the inputs to a pin
 * source, calls SimStart, then repeats: advance the clock, change inputs, Calculate, compare the
 * output or the integral. The clock has to move before Calculate, because a time-based controller
 * takes its step width from the counter. Further tests cover sampled operation, a closed loop with
 * a simulated plant, the integral kept in an ini file, the byte layout of the records and the
 * property dialogs.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_PD_Regler.h"
#include "components/analog/BT_PID_Regler.h"
#include "components/analog/BT_PI_Regler.h"
#include "components/analog/BT_P_Regler.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/text/PinValueText.h"
#include "core/stream/RealCodecs.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

constexpr int64_t kMs = 1000000;  // fake counter: 1 ns per count

// A fake clock installed for the test.
class ControllersOnClock : public ::testing::Test {
protected:
    // Declared before the scope object, which is built from it and must be destroyed first.
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
};

// A first-order plant y' = (u - y) / tau, one explicit Euler step of h per board step.
class TTestPlant : public TIOBauteil {
    NEMRIX_CLASS(TTestPlant, TIOBauteil)

public:
    TTestPlant() {
        SetInputCount(1);
        SetOutputCount(1);
    }
    long double Tau = 0.5L;
    // Step width in seconds. It is fixed, not read from the clock, so a test using the plant must
    // advance the clock by 10 ms per step to match.
    long double H = 0.01L;
    void Calculate() override {
        // The output pin itself holds the plant's state, so y is read before it is overwritten.
        // With the default values a step moves y by 0.01 / 0.5 = 2 % of the distance to the input:
        // from 0 with input 1.8 to 0.036.
        const long double y = Outputs[0]->Value;
        SetOutputValue(0, y + (GetInputValue(0) - y) * H / Tau);
    }
};

}  // namespace

TEST(Controllers, ClassesAreRegisteredWithTheirIdentity) {
    test::ScopedLanguage guard;
    RegisterAnalogComponents();
    struct Info {
        const char* cls;
        const char* tag;
        const char* names[3];
        int help;
        std::vector<std::string> inputs;
        bool dialog;
    };
    const Info infos[] = {
        {"TBT_P_Regler", "P-", {"P-Regler", "P controller", "Contr\xF4leur-P"}, 18844, {"X+", "X-", "KP"}, false},
        {"TBT_PI_Regler", "PI-", {"PI-Regler", "PI controller", "Contr\xF4leur-PI"}, 18847,
         {"X+", "X-", "KP", "KI", "/RST"}, true},
        {"TBT_PID_Regler", "PID-", {"PID-Regler", "PID controller", "Contr\xF4leur-PID"}, 18853,
         {"X+", "X-", "KP", "KI", "KD", "/RST"}, true},
        {"TBT_PD_Regler", "PD-", {"PD-Regler", "PD controller", "Contr\xF4leur-PD"}, 18850,
         {"X+", "X-", "KP", "KD"}, true},
    };
    for (const Info& info : infos) {
        SCOPED_TRACE(info.cls);
        std::unique_ptr<TBauteil> object = CreateBoardObject(info.cls);
        auto* c = dynamic_cast<TGrundBT*>(object.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, info.tag);
        EXPECT_EQ(c->HelpContext, info.help);
        EXPECT_EQ(c->HasDialog, info.dialog);
        // The sizes are asserted first, because the loop below indexes the component's pins by the
        // expected list.
        ASSERT_EQ(c->Inputs.size(), info.inputs.size());
        for (std::size_t i = 0; i < info.inputs.size(); ++i) EXPECT_EQ(c->Inputs[i]->PinLabel, info.inputs[i]);
        ASSERT_EQ(c->Outputs.size(), 1u);
        EXPECT_EQ(c->Outputs[0]->PinLabel, "Y");
        for (int lang = 0; lang < 3; ++lang) {
            SetLanguageIndex(lang);
            EXPECT_EQ(c->GetTypeName(), info.names[lang]);
        }
        SetLanguageIndex(0);
    }
    auto pi = NewObject<TBT_PI_Regler>();
    // Index 0 with period -1 is the unsampled setting: the tests that select no sample rate expect
    // a computation whenever time has passed.
    EXPECT_EQ(pi->Sample.Index, 0);
    EXPECT_EQ(pi->Sample.Period, -1.0L);
    EXPECT_EQ(pi->UpperLimit, 1e12L);
    EXPECT_EQ(pi->LowerLimit, -1e12L);
    EXPECT_EQ(pi->InitValue, 0.0L);
    auto pd = NewObject<TBT_PD_Regler>();
    EXPECT_FALSE(pd->InputFilter.Enabled);
}

TEST(Controllers, ProportionalController) {
    auto p = NewObject<TBT_P_Regler>();
    p->Calculate();
    EXPECT_EQ(Out(*p), 0.0L);  // all inputs unconnected
    auto source = Drive(*p, {5, 3, 2});
    p->Calculate();
    // (5 - 3) x 2.
    EXPECT_EQ(Out(*p), 4.0L);
    // The P controller adds nothing to the base record.
    EXPECT_EQ(RecordOf(*p), RecordOf(*p, true));
}

TEST_F(ControllersOnClock, PIIntegratesContinuouslyAndLeavesTheLimitAtOnce) {
    auto pi = NewObject<TBT_PI_Regler>();
    auto source = Drive(*pi, {1, 0, 0, 1});  // e = 1, KP 0, KI 1, "/RST" unconnected (high)
    pi->SimStart();
    // 100 steps of 10 ms with e x KI = 1 add up to 1.0.
    for (int i = 0; i < 100; ++i) {
        clock.AdvanceMs(10);
        pi->Calculate();
    }
    EXPECT_NEAR(static_cast<double>(Out(*pi)), 1.0, 1e-9);

    // With the upper limit 10 it stops at 10 ...
    pi->UpperLimit = 10;
    // 12 more seconds would bring the integral to 13 without the limit. The comparison with 10 is
    // exact because limiting yields the limit itself, not a sum close to it.
    for (int i = 0; i < 1200; ++i) {
        clock.AdvanceMs(10);
        pi->Calculate();
    }
    EXPECT_EQ(Out(*pi), 10.0L);
    EXPECT_EQ(pi->Integral, 10.0L);
    // ... and leaves it in the first step after the error turns negative (no windup).
    source->Set(1, 2);  // e = -1
    // One step takes off 1 x 0.01 s, so 9.99. This needs the integral itself to be limited: if
    // only the output were, the integral would be near 13 and the output would stay at 10 for
    // about three more seconds.
    clock.AdvanceMs(10);
    pi->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*pi)), 9.99, 1e-9);
}

TEST_F(ControllersOnClock, PIResetAndInitValue) {
    auto pi = NewObject<TBT_PI_Regler>();
    pi->InitValue = 0.75L;
    auto source = Drive(*pi, {3, 1, 2, 1, 0});  // e = 2, KP 2, KI 1, "/RST" low
    pi->SimStart();
    for (int i = 0; i < 50; ++i) {
        clock.AdvanceMs(10);
        pi->Calculate();
        // The result stays at exactly 4.75 for the whole half second, so nothing is integrated
        // while "/RST" is low.
        ASSERT_EQ(Out(*pi), 2.0L * 2.0L + 0.75L);  // KP x e + init value
    }
    source->Set(4, 5);  // released: integrates from the init value
    // A single computation covers the 500 ms: 2 x 1 x 0.5 s = 1.0 on top of 4.75. The time spent
    // in reset must not count; with those 500 ms included the integral would grow by 2.0.
    clock.AdvanceMs(500);
    pi->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*pi)), 4 + 0.75 + 1.0, 1e-9);
    // Limits the wrong way round: the lower one wins.
    pi->LowerLimit = 5;
    pi->UpperLimit = -5;
    // Limiting to the upper value first gives -5, then raising to the lower one gives 5. The order
    // matters, and std::clamp could not be used for this case as it requires low <= high.
    clock.AdvanceMs(10);
    pi->Calculate();
    EXPECT_EQ(Out(*pi), 5.0L);
}

TEST_F(ControllersOnClock, PISampledIntegratesOverTheTimeSinceItsPreviousComputation) {
    auto pi = NewObject<TBT_PI_Regler>();
    pi->Sample.Select(7);  // "100 ms": 0.10000000000002274 s
    const long double ki = 2.0L;
    const long double e = 1.5L;
    auto source = Drive(*pi, {1.5L, 0, 0, ki});
    pi->SimStart();

    // Reference: the sample instants advance by round(T x F) counts; a computation is due when
    // (now - instant) / F >= T.
    const long double period = SampleRatePeriod(7);
    // The tiny excess in the period vanishes when rounded to counts, so the instants advance by
    // exactly 100 ms, while the due check below still compares with the slightly longer period.
    const auto step = static_cast<int64_t>(std::nearbyint(period * 1e9L));
    ASSERT_EQ(step, 100 * kMs);
    int64_t instant = 0;
    int64_t lastComputation = -1;
    int computations = 0;
    for (int64_t now = 10 * kMs; now <= 3000 * kMs; now += 10 * kMs) {
        clock.AdvanceNs(10 * kMs);
        pi->Calculate();
        // At 100 ms the elapsed 0.1 s is just short of the period, so the first computation falls
        // on 110 ms. The instant then moves to 100 ms, not 110, which makes 210 ms the next one:
        // the delay of 10 ms stays constant and does not add up.
        if (static_cast<long double>(now - instant) / 1e9L >= period) {
            lastComputation = now;
            instant += step;
            ++computations;
        }
        // Until the first computation is due the integral must be exactly 0.
        if (lastComputation < 0) {
            ASSERT_EQ(pi->Integral, 0.0L) << now;
            continue;
        }
        // Between computations the integral stands still; each one adds the full time since the
        // last. The first gives 2 x 1.5 x 0.11 s = 0.33, each later one 0.30 more, so no time is
        // lost by the late start.
        ASSERT_NEAR(static_cast<double>(pi->Integral),
                    static_cast<double>(ki * e * static_cast<long double>(lastComputation) / 1e9L), 1e-9)
            << now;
    }
    EXPECT_EQ(computations, 29);  // at 110 ms, 210 ms, ... 2910 ms
    EXPECT_EQ(lastComputation, 2910 * kMs);
}

TEST_F(ControllersOnClock, PIClosedLoopMatchesAReference) {
    auto pi = NewObject<TBT_PI_Regler>();
    TTestPlant plant;
    TPinSource setting(4);
    setting.Set(0, 1.0L);  // set point
    setting.Set(2, 2.0L);  // KP
    setting.Set(3, 5.0L);  // KI
    // Pin 1 of the source stays unused, as X- comes from the plant. "/RST" is left open and reads
    // high.
    Connect(*pi, 0, setting.Pin(0));
    Connect(*pi, 1, plant.Outputs[0].get());
    Connect(*pi, 2, setting.Pin(2));
    Connect(*pi, 3, setting.Pin(3));
    Connect(plant, 0, pi->Outputs[0].get());
    pi->UpperLimit = 1.8L;
    pi->LowerLimit = -1.0L;
    pi->SimStart();

    long double integral = 0, u = 0, y = 0;
    const long double h = 0.01L, tau = 0.5L, kp = 2, ki = 5;
    for (int k = 1; k <= 1000; ++k) {
        clock.AdvanceMs(10);
        // The controller goes first, so it sees the plant's output of the previous step, while the
        // plant already uses the new controller output. The reference below depends on the same
        // order.
        pi->Calculate();
        plant.Calculate();

        const long double e = 1.0L - y;
        // First step: e = 1, the integral becomes 0.05, u = 2.05 is cut to 1.8 and y becomes
        // 0.036. The integral is limited before it enters the sum, and the sum is limited again.
        integral = std::min(std::max(integral + e * ki * h, -1.0L), 1.8L);
        u = std::min(std::max(e * kp + integral, -1.0L), 1.8L);
        y = y + (u - y) * h / tau;
        ASSERT_NEAR(static_cast<double>(Out(*pi)), static_cast<double>(u), 1e-9) << k;
        ASSERT_NEAR(static_cast<double>(Out(plant)), static_cast<double>(y), 1e-9) << k;
    }
    EXPECT_NEAR(static_cast<double>(y), 1.0, 1e-3);  // settled on the set point
}

TEST_F(ControllersOnClock, PIDDerivativeOfARamp) {
    auto pid = NewObject<TBT_PID_Regler>();
    auto source = Drive(*pid, {0, 0, 0, 0, 1});  // KD 1, filter off
    pid->SimStart();
    for (int k = 1; k <= 200; ++k) {
        clock.AdvanceMs(10);
        source->Set(0, 0.01L * k);  // the error rises by 1 per second
        pid->Calculate();
        // The error grows by 0.01 in 0.01 s, so the derivative is 1. It already holds for k = 1,
        // because the previous error counts as 0 after SimStart.
        ASSERT_NEAR(static_cast<double>(Out(*pid)), 1.0, 1e-9) << k;
    }
}

TEST_F(ControllersOnClock, PIDAndPDHoldTheirOutputWhenNoTimeHasPassed) {
    auto pid = NewObject<TBT_PID_Regler>();
    auto s1 = Drive(*pid, {1, 0, 1, 1, 1});
    auto pd = NewObject<TBT_PD_Regler>();
    auto s2 = Drive(*pd, {1, 0, 1, 1});
    pid->SimStart();
    pd->SimStart();
    // 7 does not result from these inputs, so finding it after Calculate shows that the output was
    // not written. With no time elapsed the derivative would be a division by zero.
    pid->Outputs[0]->Value = 7;
    pd->Outputs[0]->Value = 7;
    pid->Calculate();
    pd->Calculate();
    EXPECT_EQ(Out(*pid), 7.0L);
    EXPECT_EQ(Out(*pd), 7.0L);
    EXPECT_EQ(pid->Integral, 0.0L);
    clock.AdvanceMs(10);
    pid->Calculate();
    pd->Calculate();
    EXPECT_TRUE(std::isfinite(static_cast<double>(Out(*pid))));
    // PD: KP x e + KD x (1 - 0) / 0.01.
    EXPECT_NEAR(static_cast<double>(Out(*pd)), 1 + 100, 1e-9);
    // PID: KP x e + integral (0.01) + the same derivative.
    EXPECT_NEAR(static_cast<double>(Out(*pid)), 1 + 0.01 + 100, 1e-9);
    // The second call at the same instant must neither add to the integral nor recompute the
    // derivative: with an unchanged error that part would drop from 100 to 0 or become 0 / 0.
    pid->Calculate();  // same instant again
    pd->Calculate();
    EXPECT_NEAR(static_cast<double>(Out(*pd)), 101, 1e-9);
    EXPECT_NEAR(static_cast<double>(Out(*pid)), 101.01, 1e-9);
}

TEST_F(ControllersOnClock, PIDSampledChangesAtMostOncePerPeriodWithTheRealElapsedTime) {
    auto pid = NewObject<TBT_PID_Regler>();
    pid->Sample.Select(7);
    auto source = Drive(*pid, {0, 0, 0, 1, 0, 5});  // KI 1, "/RST" high
    pid->SimStart();
    int changes = 0;
    long double last = Out(*pid);
    for (int k = 1; k <= 100; ++k) {
        clock.AdvanceMs(10);
        source->Set(0, 1.0L);
        pid->Calculate();
        // With KP and KD at 0 the output is the integral alone, which grows with each computation,
        // so counting changes counts computations.
        if (Out(*pid) != last) ++changes;
        last = Out(*pid);
    }
    // Computations at 110, 220, ... ms (the stamp takes the real time): 9 in one second.
    EXPECT_EQ(changes, 9);
    // 9 computations of 110 ms each make 0.99 s. Unlike the PI controller above, the next period
    // starts at the real time of the computation: at 210 ms only 100 ms have passed since 110 ms,
    // just under the period, so the next one is at 220 ms.
    EXPECT_NEAR(static_cast<double>(pid->Integral), 0.99, 1e-9);
    // "/RST" low: the integral returns to the init value, and only that.
    pid->InitValue = 0.25L;
    source->Set(5, 0);
    // This step is at 1010 ms, only 20 ms after the last computation at 990 ms, so the reset has
    // to work without waiting for the next sample.
    clock.AdvanceMs(10);
    pid->Calculate();
    EXPECT_EQ(pid->Integral, 0.25L);
}

TEST_F(ControllersOnClock, PDWithFilterAndLimits) {
    auto pd = NewObject<TBT_PD_Regler>();
    auto source = Drive(*pd, {0, 0, 1, 2});  // KP 1, KD 2
    pd->SimStart();
    for (int k = 1; k <= 100; ++k) {
        clock.AdvanceMs(10);
        source->Set(0, 0.01L * k);
        pd->Calculate();
        // KP x e gives 0.01 x k, and KD times the slope of 1 per second gives the constant 2.
        ASSERT_NEAR(static_cast<double>(Out(*pd)), 0.01 * k + 2.0, 1e-9) << k;
    }
    pd->UpperLimit = 1.5L;
    clock.AdvanceMs(10);
    source->Set(0, 1.01L);
    // Unlimited, this step would give 1.01 + 2 = 3.01; the limit applies to the sum of both parts.
    pd->Calculate();
    EXPECT_EQ(Out(*pd), 1.5L);

    // With the filter on, the derivative is taken of the filtered error: a unit step of the
    // error reaches the derivative through four lags of a = 10 ms x 20 pi each.
    auto filtered = NewObject<TBT_PD_Regler>();
    filtered->InputFilter.Enabled = true;
    auto s2 = Drive(*filtered, {1, 0, 0, 1});  // e = 1, KP 0, KD 1
    filtered->SimStart();
    clock.AdvanceMs(10);
    filtered->Calculate();
    // a is about 0.628. Starting from 0, each lag passes on a times its input in the first step,
    // so about 0.156 is left after four, and divided by 0.01 s the derivative is about 15.6.
    const long double a = 0.01L * 20.0L * std::numbers::pi_v<long double>;
    EXPECT_NEAR(static_cast<double>(Out(*filtered)), static_cast<double>(a * a * a * a / 0.01L), 1e-9);
    // The stored previous error is the filtered one; with the raw error the next derivative would
    // mix two different signals.
    EXPECT_NEAR(static_cast<double>(filtered->PreviousError), static_cast<double>(a * a * a * a), 1e-12);
}

TEST_F(ControllersOnClock, RetainedIntegral) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("T_Default.set"));
    // The section name is the page name, a dot, the type tag and the component number: "MAIN" with
    // "PI-" and 1.
    ini.WriteFloat("MAIN.PI-1", "Value", 3.0);
    ini.WriteFloat("MAIN.PID-2", "Value", 3.0);

    auto pi = NewObject<TBT_PI_Regler>();
    pi->SetNumber(1);
    auto pid = NewObject<TBT_PID_Regler>();
    pid->SetNumber(2);
    // Error and gains are all 0, so the next step neither changes the loaded integral nor adds to
    // it, and the output shows just the 3.
    auto s1 = Drive(*pi, {0, 0, 0, 0});
    auto s2 = Drive(*pid, {0, 0, 0, 0, 0});
    // Set before SimStart and still expected after LoadState, so neither of the two may write the
    // controller's output.
    pi->Outputs[0]->Value = -1;
    pi->SimStart();
    pid->SimStart();
    pi->LoadState(ini, "MAIN", false);
    pid->LoadState(ini, "MAIN", false);
    EXPECT_EQ(pi->Integral, 3.0L);
    EXPECT_EQ(pid->Integral, 3.0L);
    EXPECT_EQ(Out(*pi), -1.0L);  // not driven until the next step
    clock.AdvanceMs(10);
    pi->Calculate();
    pid->Calculate();
    EXPECT_EQ(Out(*pi), 3.0L);
    EXPECT_EQ(Out(*pid), 3.0L);

    pi->Integral = 1.25L;
    pi->SaveState(ini, "MAIN_MCR1");
    EXPECT_EQ(ini.ReadString("MAIN_MCR1.PI-1", "Value", ""), "1.25");
    // A missing section: the reader's default 0.
    pid->LoadState(ini, "OTHER", false);
    EXPECT_EQ(pid->Integral, 0.0L);
}

TEST(Controllers, RecordsHoldRawPeriodAndTaggedLimits) {
    // Every table row byte-exact right after the component base record.
    for (int i = 0; i < 21; ++i) {
        auto pi = NewObject<TBT_PI_Regler>();
        pi->Sample.Select(i);
        pi->LowerLimit = -2.5L;
        pi->UpperLimit = 8;
        pi->InitValue = 0.1L;
        const QByteArray base = RecordOf(*pi, true);
        const QByteArray record = RecordOf(*pi);
        ASSERT_TRUE(record.startsWith(base));
        // Six raw period bytes taken unchanged from the table, then the index byte and a zero
        // byte. The lower limit, upper limit and init value follow, each as a 0x05 byte and ten
        // bytes of extended data, which makes 41 bytes after the base record.
        QByteArray want(reinterpret_cast<const char*>(SampleRateTable()[static_cast<std::size_t>(i)].Bytes.data()), 6);
        want.append(static_cast<char>(i));
        want.append('\0');
        for (long double v : {-2.5L, 8.0L, 0.1L}) {
            want.append('\x05');
            const ExtendedBytes x = EncodeExtended(v);
            want.append(reinterpret_cast<const char*>(x.data()), 10);
        }
        // The comparison takes all the rest of the record, so an extra byte at the end fails as
        // well.
        EXPECT_EQ(record.mid(base.size()), want) << i;
    }
}

TEST(Controllers, RecordsRoundTripAndDamagedRecordsChangeNothing) {
    auto pid = NewObject<TBT_PID_Regler>();
    pid->Sample.Select(12);
    pid->LowerLimit = -3;
    pid->UpperLimit = 4;
    pid->InitValue = 0.5L;
    pid->InputFilter.Enabled = true;
    pid->InputFilter.K = 7.5L;
    pid->InputFilter.StageCount = 3;
    const QByteArray record = RecordOf(*pid);
    auto copy = NewObject<TBT_PID_Regler>();
    ReadRecord(*copy, record);
    EXPECT_EQ(copy->Sample.Index, 12);
    EXPECT_EQ(copy->Sample.Period, 5.0L);
    EXPECT_EQ(copy->LowerLimit, -3.0L);
    EXPECT_EQ(copy->UpperLimit, 4.0L);
    EXPECT_EQ(copy->InitValue, 0.5L);
    EXPECT_TRUE(copy->InputFilter.Enabled);
    EXPECT_EQ(copy->InputFilter.K, 7.5L);
    EXPECT_EQ(copy->InputFilter.StageCount, 3);
    // Writing the copy again also covers fields that are not checked one by one above.
    EXPECT_EQ(RecordOf(*copy), record);

    auto pd = NewObject<TBT_PD_Regler>();
    pd->Sample.Select(3);
    pd->LowerLimit = -1;
    pd->InputFilter.Enabled = true;
    auto pdCopy = NewObject<TBT_PD_Regler>();
    ReadRecord(*pdCopy, RecordOf(*pd));
    EXPECT_EQ(pdCopy->Sample.Index, 3);
    EXPECT_EQ(pdCopy->LowerLimit, -1.0L);
    EXPECT_TRUE(pdCopy->InputFilter.Enabled);
    EXPECT_EQ(RecordOf(*pdCopy), RecordOf(*pd));

    // Cut inside the filter record: the reader's error, the controller's own fields unchanged.
    auto victim = NewObject<TBT_PID_Regler>();
    victim->LowerLimit = -7;
    // The filter data is last, so the limits and sample rate have been read by the time the data
    // runs out. The victim still has its -7 and not the record's -3, so the values read may only
    // be taken over once the whole record is in.
    EXPECT_THROW(ReadRecord(*victim, record.left(record.size() - 2)), EReadError);
    EXPECT_EQ(victim->LowerLimit, -7.0L);
    EXPECT_EQ(victim->Sample.Index, 0);
    EXPECT_FALSE(victim->InputFilter.Enabled);
    // An index outside the table.
    QByteArray bad = RecordOf(*pd);
    // The index byte follows the base record and the six period bytes. Valid indices are 0 to 20,
    // so 21 is the first one outside.
    const int at = static_cast<int>(RecordOf(*pd, true).size()) + 6;
    bad[at] = 21;
    auto pd2 = NewObject<TBT_PD_Regler>();
    EXPECT_THROW(ReadRecord(*pd2, bad), EReadError);
    EXPECT_EQ(pd2->Sample.Index, 0);
}

TEST(Controllers, Dialogs) {
    test::ScopedLanguage guard;
    BuildTranslationTable();
    SetLanguageIndex(0);
    SetRunningFlag(false);
    TScriptedPresenter presenter;

    auto pi = NewObject<TBT_PI_Regler>();
    pi->SetCaption("Loop 1");
    // More digits than the dialog shows, so that taking a value over from the text can be told
    // apart from leaving it alone.
    pi->UpperLimit = 1.2345678901234L;
    presenter.Result = 1;
    std::string shownLow, shownHigh;
    presenter.Edit = [&](TPropDialog& d) {
        using P = TScriptedPresenter;
        P::Row<TComboProp>(d, "Abtastrate")->ComboEditor().UserSelect(7);
        auto* range = P::Row<TRangeProp>(d, "Grenze [min/max]");
        // Kept before the script overwrites them, so the checks below see what the dialog offered
        // at first.
        shownLow = range->RangeEditor().Low();
        shownHigh = range->RangeEditor().High();
        // A comma is accepted as the decimal separator here, and a point in the init value below.
        range->RangeEditor().SetLow("-2,5");
        range->RangeEditor().SetHigh("8");
        P::Row<TEditProp>(d, "Init")->EditEditor().SetText("1.5");
        P::Row<TEditProp>(d, "Name")->EditEditor().SetText("Heater");
        P::Row<TCheckProp>(d, "Zur Laufzeit einstellbar")->CheckEditor().SetChecked(true);
    };
    EXPECT_EQ(pi->EditProperties(), 1);
    EXPECT_EQ(presenter.Caption, QString("Loop 1"));  // the user caption
    EXPECT_EQ(presenter.HelpContext, 18847);
    EXPECT_EQ(shownLow, ValueToText(-1e12L));
    EXPECT_EQ(TextToPinValue(shownHigh), 1.2345679L);  // 8 significant digits
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Abtastrate", "Ausgang", "Grenze [min/max]", "Integration", "Init",
                                        "Optionen", "Name", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(pi->Sample.Index, 7);
    EXPECT_EQ(pi->Sample.Period, SampleRatePeriod(7));
    EXPECT_EQ(pi->LowerLimit, -2.5L);
    EXPECT_EQ(pi->UpperLimit, 8.0L);
    EXPECT_EQ(pi->InitValue, 1.5L);
    EXPECT_EQ(pi->GetCaption(), "Heater");
    EXPECT_TRUE(pi->RuntimeAdjustable);

    // Cancel changes nothing, not even by re-reading 8-digit texts.
    pi->UpperLimit = 1.2345678901234L;
    presenter.Result = 2;
    // The script is still installed and enters -2,5 and 8 again. The upper limit must remain
    // 1.2345678901234, neither the 8 typed in nor the rounded text.
    EXPECT_EQ(pi->EditProperties(), 2);
    EXPECT_EQ(pi->UpperLimit, 1.2345678901234L);
    EXPECT_EQ(pi->LowerLimit, -2.5L);
    EXPECT_EQ(pi->Sample.Index, 7);
    EXPECT_EQ(pi->GetCaption(), "Heater");

    // During a run: no options block; the other rows stay.
    SetRunningFlag(true);
    // The script has to go: it uses the "Name" and "Zur Laufzeit einstellbar" rows, which the
    // dialog does not have during a run.
    presenter.Edit = nullptr;
    pi->EditProperties();
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Abtastrate", "Ausgang", "Grenze [min/max]", "Integration", "Init"}));
    // The flag is set through a free function and not owned by this controller, so it is put back
    // before the next dialogs, which expect the options rows.
    SetRunningFlag(false);

    // PID and PD: the filter rows.
    auto pid = NewObject<TBT_PID_Regler>();
    presenter.Result = 1;
    presenter.Edit = [](TPropDialog& d) {
        using P = TScriptedPresenter;
        auto* fo = P::Row<TEditProp>(d, "Filter fo [Hz]");
        // The row shows a frequency while the filter stores K = 2 x pi x fo: 10 Hz is the default
        // K of 20 pi, and the 5 entered here becomes 10 pi.
        EXPECT_EQ(fo->EditEditor().Text(), QString("10"));
        fo->EditEditor().SetText("5");
        P::Row<TCheckProp>(d, "Aktivieren")->CheckEditor().SetChecked(true);
    };
    pid->EditProperties();
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Abtastrate", "Ausgang", "Grenze [min/max]", "Integration", "Init", "Filter",
                                        "Aktivieren", "Filter fo [Hz]", "Optionen", "Name",
                                        "Zur Laufzeit einstellbar"}));
    EXPECT_TRUE(pid->InputFilter.Enabled);
    EXPECT_NEAR(static_cast<double>(pid->InputFilter.K), 10 * std::numbers::pi, 1e-12);

    auto pd = NewObject<TBT_PD_Regler>();
    // The script from the PID part runs again and enters 5 Hz with the filter on; with result 2
    // none of it may reach the PD controller. Its rows lack "Integration" and "Init", as it has no
    // integral.
    presenter.Result = 2;
    pd->EditProperties();
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Abtastrate", "Ausgang", "Grenze [min/max]", "Filter", "Aktivieren",
                                        "Filter fo [Hz]", "Optionen", "Name", "Zur Laufzeit einstellbar"}));
    EXPECT_FALSE(pd->InputFilter.Enabled);
    EXPECT_EQ(pd->InputFilter.K, 20.0L * std::numbers::pi_v<long double>);
}
