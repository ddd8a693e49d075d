// The Dostmann thermometer in a running circuit: its request every second of fake time, one byte
// per step into the line, the number at the line feed, the modem lines, and the record.
#include <gtest/gtest.h>

#include "hardware/meters/Io_P500.h"
#include "hardware/meters/test_InstrumentFixture.h"
#include "platform/FakeSerialDevice.h"

namespace nemrix::hwtest {
namespace {

using ThermometerTest = InstrumentTest;

// Splitting each second into 999 ms and 1 ms pins the request to the exact tick: the line is
// silent at 999 and carries one "A" at 1000, so an early, late or doubled request fails.
TEST_F(ThermometerTest, AsksEverySecondOfTheRunOnly) {
    Bench<TP500> bench;
    bench.driver().SetComPort(kCom);
    bench.h.Start();
    EXPECT_TRUE(bench.driver().Port().RequestTimer().Enabled());
    for (int second = 1; second <= 3; ++second) {
        AdvanceTimers(999);
        EXPECT_EQ(peer.ReceiveAll(20), "") << second;
        AdvanceTimers(1);
        EXPECT_EQ(peer.ReceiveCount(1), "A") << second;
        EXPECT_EQ(clock.TickCount(), static_cast<uint32_t>(1000 * second));
    }
    bench.h.Stop();
    EXPECT_FALSE(bench.driver().Port().RequestTimer().Enabled());
    // Three more intervals pass after the stop, so a timer left running would have sent up to
    // three requests by now.
    AdvanceTimers(3000);
    EXPECT_EQ(peer.ReceiveAll(20), "") << "no request after the run";
}

TEST_F(ThermometerTest, OneByteAStepAndTheNumberAtTheLineFeed) {
    Bench<TP500> bench;
    bench.driver().SetComPort(kCom);
    bench.h.Start();
    const struct {
        std::string reply;
        long double value;
    } cases[] = {{"23.4\r\n", 23.4L}, {"-3.5\r\n", -3.5L}, {"abc\n", 0.0L}, {"7\n", 7.0L}};
    // Holds what the pin must still show while the next reply trickles in. During "-3.5\r\n" the
    // pin reads 23.4 for five steps and changes on the sixth, the line feed.
    long double shown = 0.0L;
    for (const auto& c : cases) {
        Reply(bench.driver(), c.reply);
        for (std::size_t n = 1; n < c.reply.size(); ++n) {
            bench.h.Step();
            EXPECT_EQ(bench.Read("T1"), shown) << c.reply << " after " << n << " steps";
        }
        bench.h.Step();
        EXPECT_NEAR(static_cast<double>(bench.Read("T1")), static_cast<double>(c.value), 1e-12) << c.reply;
        EXPECT_EQ(bench.driver().Comm()->InQueCount(), 0);
        // Taken from the pin rather than from c.value, because the loop above compares exactly
        // while the decoded number is only checked to 1e-12.
        shown = bench.Read("T1");
    }
    bench.h.Stop();
}

TEST_F(ThermometerTest, ModemLinesAtRunStart) {
    platform::ScopedFakeSerialDevice device("/dev/nemrix-fake-p500");
    // The mapping has to exist before Start, which opens the port by its COM number.
    test::MapComPort(kCom, device.Path());
    Bench<TP500> bench;
    bench.driver().SetComPort(kCom);
    bench.h.Start();
    ASSERT_NE(device.Device(), nullptr);
    EXPECT_TRUE(device.Device()->Rts());
    EXPECT_FALSE(device.Device()->Dtr());
    device.Device()->Receive("21.5\n");
    // "21.5\n" is five bytes, and one byte is taken per step, so five steps just reach the line
    // feed.
    bench.h.Step(5);
    EXPECT_NEAR(static_cast<double>(bench.Read("T1")), 21.5, 1e-12);
    bench.h.Stop();
}

TEST_F(ThermometerTest, WithoutAComPortNothingIsSentAndNoTimerRuns) {
    Bench<TP500> bench;
    bench.h.Start();
    EXPECT_FALSE(bench.driver().Port().RequestTimer().Enabled());
    AdvanceTimers(2000);
    bench.h.Step(3);
    EXPECT_EQ(peer.ReceiveAll(20), "");
    EXPECT_EQ(bench.Read("T1"), 0.0L);
    bench.h.Stop();
}

}  // namespace
}  // namespace nemrix::hwtest
