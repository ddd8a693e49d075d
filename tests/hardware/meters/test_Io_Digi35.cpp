// The Voltcraft DIGI 35 CPU supply in a running circuit against a pseudo-terminal supply: the
// settings at run start, the three-digit commands of what changed, the keyboard lock, the modem
// lines and the keyboard enabled again at run stop.
#include <gtest/gtest.h>

#include <cmath>

#include "hardware/meters/Io_Digi35.h"
#include "hardware/meters/test_InstrumentFixture.h"
#include "platform/FakeSerialDevice.h"

namespace nemrix::hwtest {
namespace {

using Digi35Test = InstrumentTest;

// Sets an input in the circuit and in the driver (what the run start sends).
void SetBoth(Bench<TVoltcraft_Digi35CPU>& bench, int input, long double value) {
    bench.source->Set(input, value);
    bench.driver().SetPinValue(input, value);
}

TEST_F(Digi35Test, RunStartSendsAllThenOnlyChanges) {
    Bench<TVoltcraft_Digi35CPU> bench;
    SetBoth(bench, 0, 12.3L);
    SetBoth(bench, 1, 1.25L);
    SetBoth(bench, 2, 5.0L);
    bench.driver().SetComPort(kCom);
    bench.h.Start();
    // Voltage goes out in tenths and current in hundredths: 12.3 becomes V123 and 1.25 becomes
    // C125.
    EXPECT_EQ(peer.ReceiveAll(20), "V123\r\nC125\r\nE\r");
    EXPECT_EQ(clock.TickCount(), 3u * 75) << "a wait after each command";
    // The rows share one bench, so each starts from the values the row before left. A change is
    // judged on the input value, not on the text sent: after -3.0 gave V000, 0.0 sends V000 again.
    // NAN counts as 0, so the 0.0 after it sends nothing. EN is on only above 2.5.
    const struct {
        const char* label;
        long double value;
        std::string sent;
    } cases[] = {
        {"U", 40.0L, "V350\r\n"},   {"U", 40.0L, ""},          {"U", 12.25L, "V122\r\n"}, {"U", 5.0L, "V050\r\n"},
        {"U", -3.0L, "V000\r\n"},   {"U", 0.0L, "V000\r\n"},   {"I", 0.05L, "C005\r\n"},  {"I", 0.125L, "C012\r\n"},
        {"I", 3.0L, "C250\r\n"},    {"I", 2.6L, "C250\r\n"},   {"EN", 0.0L, "L\r"},       {"EN", 2.5L, ""},
        {"EN", 2.6L, "E\r"},        {"U", 7.0L, "V070\r\n"},   {"U", NAN, "V000\r\n"},   {"U", NAN, ""},
        {"U", 0.0L, ""},
    };
    for (const auto& c : cases) {
        bench.Set(c.label, c.value);
        bench.h.Step();
        EXPECT_EQ(peer.ReceiveAll(20), c.sent) << c.label << " " << static_cast<double>(c.value);
    }
    bench.h.Stop();
}

TEST_F(Digi35Test, DigitsAreTheNearestTenthsHalvesToEven) {
    const struct {
        long double x;
        const char* text;
    } cases[] = {{12.3L, "123"}, {5.0L, "050"}, {0.0L, "000"}, {0.04L, "000"}, {0.25L, "002"}, {0.75L, "008"},
                 {1.25L, "012"}, {35.0L, "350"}, {12.25L, "122"}, {12.75L, "128"}, {99.9L, "999"}};
    for (const auto& c : cases) EXPECT_EQ(Digi35Digits(c.x), c.text) << static_cast<double>(c.x);
}

TEST_F(Digi35Test, RunStartDropsRtsAndDtrAndStopEnablesTheKeyboard) {
    platform::ScopedFakeSerialDevice device("/dev/nemrix-fake-digi35");
    // Takes the COM number over from the pseudo-terminal that SetUp mapped to it.
    test::MapComPort(kCom, device.Path());
    Bench<TVoltcraft_Digi35CPU> bench;
    bench.driver().SetComPort(kCom);
    bench.h.Start();
    ASSERT_NE(device.Device(), nullptr);
    EXPECT_FALSE(device.Device()->Rts());
    EXPECT_FALSE(device.Device()->Dtr());
    EXPECT_EQ(device.Device()->Written(), "V000\r\nC000\r\nL\r");
    bench.h.Stop();
    // Written still holds the bytes of the start, so only the last E is new; it comes although the
    // enable input is 0.
    EXPECT_EQ(device.Device()->Written(), "V000\r\nC000\r\nL\rE\r") << "the keyboard enabled at the stop";
}

TEST_F(Digi35Test, WithoutAComPortNothingIsSent) {
    Bench<TVoltcraft_Digi35CPU> bench;
    bench.Set("U", 10.0L);
    bench.h.Start();
    bench.h.Step(3);
    bench.h.Stop();
    EXPECT_EQ(peer.ReceiveAll(20), "");
    // The clock has not moved, so the waits after commands are left out too.
    EXPECT_EQ(clock.TickCount(), 0u);
}

}  // namespace
}  // namespace nemrix::hwtest
