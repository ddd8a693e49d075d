// The Voltcraft MXG-9810A counter in a running circuit against a pseudo-terminal counter: one
// request until a reply, reads at most every 200 ms of the tick count (also across its wrap), and
// the 23-character lines that set the pins.
#include <gtest/gtest.h>

#include "hardware/meters/Io_MXG9810A.h"
#include "hardware/meters/test_InstrumentFixture.h"

namespace nemrix::hwtest {
namespace {

// The bench is held by pointer so that it is built after the base SetUp has registered the drivers
// and mapped the port, and is gone before the base TearDown frees the port table.
class FrequencyCounterTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        bench = std::make_unique<Bench<TVoltcraft_MXG9810A>>();
        bench->driver().SetComPort(kCom);
        bench->driver().UpdatePorts();
    }
    void TearDown() override {
        bench.reset();
        InstrumentTest::TearDown();
    }
    TMXG9810AStatusPort& Status() const { return bench->driver().Status(); }
    std::unique_ptr<Bench<TVoltcraft_MXG9810A>> bench;
};

TEST_F(FrequencyCounterTest, AsksOnceAndReadsTheLinesOfAFrequency) {
    bench->h.Start();
    bench->h.Step();
    EXPECT_EQ(peer.ReceiveAll(20), "D");
    bench->h.Step(3);
    clock.AdvanceMs(500);
    bench->h.Step();
    EXPECT_EQ(peer.ReceiveAll(20), "") << "no second request before a reply";

    // A full line has 23 characters without its CR: number, unit from index 10, channel at 13,
    // gate time at 15, mode at 17, hold at 20, then the attenuator marks. The rows build on each
    // other: the 22-character line sets nothing and leaves the request open, so the next full line
    // is taken without a new "D".
    const struct {
        std::string line;
        bool asksAgain;
        long double frq, gt, ab, hld, att;
    } cases[] = {
        {"  12.50000MHzA  1FRQHA ", true, 12500000.0L, 1.0L, 5.0L, 5.0L, 5.0L},
        {"1234.56789KHzB 10FRQ  B", true, 1234567.89L, 10.0L, 0.0L, 0.0L, 5.0L},
        {"   0.00120GHzA 01FRQ   ", true, 1200000.0L, 1.0L, 5.0L, 0.0L, 0.0L},
        {"   5.00000 HzA  1PER  A", true, 1200000.0L, 1.0L, 5.0L, 0.0L, 0.0L},   // not FRQ: pins kept
        {"  12.50000MHzA  1FRQHA", false, 1200000.0L, 1.0L, 5.0L, 0.0L, 0.0L},  // 22 characters
        {"  99.00000 HzB  1FRQH B", true, 99.0L, 1.0L, 0.0L, 5.0L, 5.0L},        // waited for: parsed
    };
    for (const auto& c : cases) {
        Reply(bench->driver(), c.line + "\r");
        clock.AdvanceMs(200);
        // Taken after the clock moved, so a stamp not below it must come from the coming step.
        const int64_t before = clock.PerformanceCounter();
        bench->h.Step();
        const std::string what = "'" + c.line + "'";
        EXPECT_NEAR(static_cast<double>(bench->Read("FRQ")), static_cast<double>(c.frq), 1e-6) << what;
        EXPECT_EQ(bench->Read("GT"), c.gt) << what;
        EXPECT_EQ(bench->Read("A/B"), c.ab) << what;
        EXPECT_EQ(bench->Read("HLD"), c.hld) << what;
        EXPECT_EQ(bench->Read("ATT"), c.att) << what;
        EXPECT_EQ(Status().Awaiting(), !c.asksAgain) << what;
        // The step that reads a reply only ends the waiting; the next request leaves in the step
        // after it, with no 200 ms pause.
        bench->h.Step();
        EXPECT_EQ(peer.ReceiveAll(20), c.asksAgain ? "D" : "") << what;
        if (c.line.compare(17, 3, "FRQ") == 0 && c.line.size() == 23) {
            const int64_t stamp = Status().Pins[0]->TimeStamp;
            EXPECT_GE(stamp, before) << what;
            for (const auto& pin : Status().Pins) EXPECT_EQ(pin->TimeStamp, stamp) << what << ": one time stamp";
        }
    }
    bench->h.Stop();
}

TEST_F(FrequencyCounterTest, ReadsOnlyWhen200MsHavePassedAlsoAcrossTheWrap) {
    bench->h.Start();
    bench->h.Step();
    clock.AdvanceMs(200);
    bench->h.Step();  // reads (nothing yet): the 200 ms start again
    EXPECT_EQ(peer.ReceiveAll(20), "D");
    Reply(bench->driver(), "  10.00000KHzA  1FRQ   \r");
    // At 199 ms the reply stays queued and the pin keeps 0; one more millisecond makes the read
    // due.
    clock.AdvanceMs(199);
    bench->h.Step();
    EXPECT_EQ(bench->Read("FRQ"), 0.0L) << "within 200 ms of the last read";
    clock.AdvanceMs(1);
    bench->h.Step();
    EXPECT_EQ(bench->Read("FRQ"), 10000.0L);

    // The last read just before the tick count wraps, the step just after.
    bench->h.Step();
    EXPECT_EQ(peer.ReceiveAll(20), "D");
    // Sets the clock just past the 32-bit limit, so the tick count reads 150.
    clock.SetTickBase((uint64_t{1} << 32) + 150 - clock.TickCount());
    ASSERT_EQ(clock.TickCount(), 150u);
    // This is 96 ticks before the wrap, so 96 + 150 = 246 ms have passed and the read is due. The
    // difference must be taken modulo 2^32, or the step would not read.
    Status().SetLastRead(4294967200u);
    Reply(bench->driver(), "  20.00000KHzA  1FRQ   \r");
    bench->h.Step();
    EXPECT_EQ(bench->Read("FRQ"), 20000.0L);
    bench->h.Stop();
}

TEST_F(FrequencyCounterTest, WithoutAComPortNothingIsAsked) {
    // Undoes the port number from SetUp; the 1000 ms below rule out the read interval as the
    // reason for the silence.
    bench->driver().SetComPort(0);
    bench->h.Start();
    clock.AdvanceMs(1000);
    bench->h.Step(3);
    EXPECT_EQ(peer.ReceiveAll(20), "");
    bench->h.Stop();
}

}  // namespace
}  // namespace nemrix::hwtest
