// The BK Precision 1856D on a pseudo-terminal, hosted in a running circuit: the remote switch and
// the commands sent on change, the rounding and clamping written back to the pins, the 100 ms wait
// after each command while the board keeps stepping, the reading lines with their unit factors,
// an overlong line, and the record.
#include <gtest/gtest.h>

#include <limits>

#include "hardware/modules/IO_BK1856D.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "platform/Locale.h"

namespace nemrix::hwtest {
namespace {

TEST(BK1856DReading, UnitFactorsApplyInTheirOrder) {
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    const struct {
        const char* line;
        const char* data;
        const char* unit;
        long double value;
    } cases[] = {
        {"  12.34567 kHz\r", "  12.34567", " kHz", 12345.67L},
        {"  12.34567 KHz\r", "  12.34567", " KHz", 12345.67L},
        {"   1.50000 MHz\r", "   1.50000", " MHz", 1.5e6L},
        {"   2.00000 GHz\r", "   2.00000", " GHz", 2e9L},
        {" 250.00000 mHz\r", " 250.00000", " mHz", 0.25L},
        {"   4.00000 us \r", "   4.00000", " us ", 4e-6L},
        {"   3.00000 ns \r", "   3.00000", " ns ", 3e-9L},
        {"   7.00000 ps \r", "   7.00000", " ps ", 7e-12L},
        {"  50.00000 Hz \r", "  50.00000", " Hz ", 50.0L},
        // "kM": both tests apply, each on its own.
        {"   1.00000 kM \r", "   1.00000", " kM ", 1e9L},
        {"12\r", "12\r", "", 12.0L},
    };
    for (const auto& c : cases) {
        std::string data;
        std::string unit;
        const long double value = BK1856DReading(c.line, data, unit);
        EXPECT_EQ(data, c.data) << c.line;
        EXPECT_EQ(unit, c.unit) << c.line;
        EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.value), static_cast<double>(c.value) * 1e-12)
            << c.line;
    }
    const struct {
        int mode;
        const char* command;
    } modes[] = {{0, "F0"}, {1, "F2"}, {2, "F3"}, {3, "F4"}, {4, "F5"}};
    for (const auto& m : modes) EXPECT_EQ(BK1856DModeCommand(m.mode), m.command);
}

class BK1856DTest : public SerialModuleTest {
protected:
    BK1856DTest() : locale_(platform::LocaleSettings::EnglishUS()) {}
    void SetUp() override {
        SerialModuleTest::SetUp();
        clock.SetStepPerReading(1000);
    }
    void Start(Bench<TBK1856D>& bench) {
        OnPeer(bench.driver());
        bench.h.Start();
    }
    // One step of the circuit; what the counter received in it.
    std::string StepReceived(Bench<TBK1856D>& bench) {
        bench.h.Step();
        return Received();
    }

private:
    platform::ScopedLocale locale_;
};

TEST_F(BK1856DTest, RemoteGatesTheCommandsAndEveryStepEndsWithTheDisplayRequest) {
    Bench<TBK1856D> bench;
    Start(bench);
    EXPECT_EQ(bench.driver().Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_TRUE(bench.driver().Comm()->Multimeter());
    EXPECT_FALSE(bench.driver().Comm()->BisteGDM());

    // REMOTE low: only "D0", once per step, whatever MODE, GATE and /HOLD do.
    EXPECT_EQ(StepReceived(bench), "D0\r");
    bench.Set("MOD", 3.0L);
    bench.Set("GT", 1.0L);
    bench.Set("/HLD", 5.0L);
    EXPECT_EQ(StepReceived(bench), "D0\r");

    // REMOTE rising: remote on, MODE and GATE although not sent before, /HOLD only if it changed.
    bench.Set("MOD", 0.0L);
    bench.Set("GT", 0.0L);
    bench.Set("/HLD", 0.0L);
    bench.Set("RM", 5.0L);
    EXPECT_EQ(StepReceived(bench), "R1\rF0\rG0\rD0\r");
    EXPECT_EQ(StepReceived(bench), "D0\r");

    bench.Set("RM", 0.0L);
    EXPECT_EQ(StepReceived(bench), "R0\rD0\r");
    bench.h.Stop();

    // The states sent survive the run: REMOTE still low, nothing but "D0".
    bench.h.Start();
    EXPECT_EQ(StepReceived(bench), "D0\r");
    bench.h.Stop();
}

TEST_F(BK1856DTest, ModeAndGateAreRoundedClampedWrittenBackAndSentOnce) {
    TBK1856D driver;
    OnPeer(driver);
    driver.SimStart();
    TBK1856DControlPort& control = driver.Control();
    control.PinAt(TBK1856DControlPort::kRemote).SetValue(5.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "R1\rF0\rG0\rD0\r");
    const struct {
        int pin;
        long double value;
        const char* sent;
        long double pinAfter;
    } changes[] = {
        {TBK1856DControlPort::kMode, 1.0L, "F2\r", 1.0L},  // no F1 exists
        {TBK1856DControlPort::kMode, 7.0L, "F5\r", 4.0L},
        {TBK1856DControlPort::kMode, -1.0L, "F0\r", 0.0L},
        {TBK1856DControlPort::kMode, 2.5L, "F3\r", 2.0L},
        {TBK1856DControlPort::kMode, 2.5L, "", 2.5L},  // the same setting: not sent again
        {TBK1856DControlPort::kMode, 1e30L, "F5\r", 4.0L},
        {TBK1856DControlPort::kGate, 2.4L, "G2\r", 2.0L},
        {TBK1856DControlPort::kGate, 9.0L, "G3\r", 3.0L},
        {TBK1856DControlPort::kGate, std::numeric_limits<long double>::quiet_NaN(), "G0\r", 0.0L},
        {TBK1856DControlPort::kHold, 5.0L, "H0\r", 5.0L},
        {TBK1856DControlPort::kHold, 0.0L, "H1\r", 0.0L},
    };
    for (const auto& c : changes) {
        control.PinAt(c.pin).SetValue(c.value);
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), std::string(c.sent) + "D0\r") << c.pin << " " << static_cast<double>(c.value);
        EXPECT_EQ(control.PinAt(c.pin).Value, c.pinAfter) << c.pin << " " << static_cast<double>(c.value);
    }
    driver.SimStop();
}

TEST_F(BK1856DTest, EachCommandWaitsAHundredMillisecondsWhileTheBoardSteps) {
    Bench<TBK1856D> bench;
    Start(bench);
    bench.Set("RM", 5.0L);
    const int stepsBefore = bench.probe->Steps;
    const double ms = TimedStep(bench);
    EXPECT_EQ(Received(), "R1\rF0\rG0\rD0\r");
    EXPECT_GE(ms, 400.0);
    EXPECT_LT(ms, 440.0);
    // The circuit stepped during the waits without serving the counter again.
    EXPECT_GT(bench.probe->Steps, stepsBefore + 300);
    bench.h.Stop();
}

TEST_F(BK1856DTest, ReadingLinesGiveValueDigitsAndUnit) {
    Bench<TBK1856D> bench;
    Start(bench);
    TBK1856DDataPort& data = bench.driver().Data();

    Answer(bench.driver(), "  12.34567 kHz\r");
    bench.h.Step();
    EXPECT_EQ(data.PinAt(TBK1856DDataPort::kData).TextValue, "  12.34567");
    EXPECT_EQ(data.PinAt(TBK1856DDataPort::kUnit).TextValue, " kHz");
    EXPECT_NEAR(static_cast<double>(data.PinAt(TBK1856DDataPort::kValue).Value), 12345.67, 1e-8);

    // A line without its CR waits for it.
    Answer(bench.driver(), "   1.00000 M");
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(data.PinAt(TBK1856DDataPort::kValue).Value), 12345.67, 1e-8);
    Answer(bench.driver(), "Hz\r");
    bench.h.Step();
    EXPECT_EQ(data.PinAt(TBK1856DDataPort::kValue).Value, 1e6L);
    EXPECT_EQ(data.PinAt(TBK1856DDataPort::kUnit).TextValue, " MHz");

    // A line far longer than any reading is dropped up to its end; the next one decodes.
    AnswerInPieces(bench.driver(), std::string(70000, '9') + "\r", [&] { bench.h.Step(); });
    EXPECT_EQ(data.PinAt(TBK1856DDataPort::kValue).Value, 1e6L);
    EXPECT_TRUE(data.Line.Text.empty());
    Answer(bench.driver(), " 250.00000 mHz\r");
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(data.PinAt(TBK1856DDataPort::kValue).Value), 0.25, 1e-15);
    bench.h.Stop();
}

TEST_F(BK1856DTest, NoComPortSendsAndWaitsNothing) {
    Bench<TBK1856D> bench;
    bench.h.Start();
    bench.Set("RM", 5.0L);
    EXPECT_LT(TimedStep(bench), 5.0);
    EXPECT_EQ(Received(), "");
    bench.h.Stop();
}

TEST_F(BK1856DTest, TheRecordCarriesTheComNumberAsInteger) {
    TBK1856D driver;
    driver.SetComPort(12);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        w.WriteInteger(int32_t{12});
    });
    EXPECT_EQ(data, expected);
    TBK1856D read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 12);
    EXPECT_EQ(read.Data().Comm, read.Comm());
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
    EXPECT_EQ(read.Name, "BK 1856D");
    EXPECT_EQ(read.InputCount, 4);
}

}  // namespace
}  // namespace nemrix::hwtest
