// The ELV ADS12 by both roads against a model of the chip: selected while the break state is off,
// the control byte clocked in on DTR with RTS as the clock, the result clocked out inverted on CTS.
// The control bytes, the result and its over-range marker, all eight channels per step, the
// register road's chip select and an absent base, and a line road whose port closes mid-step.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_ADS12.h"
#include "hardware/modules/Io_ads12_API.h"

namespace nemrix::hwtest {
namespace {

// Each channel takes 24 clocks (8 in, 16 out); the data bit of clock k of cycle n is
// answer(n)'s bit 15 - (k - 8), sent inverted on CTS.
std::unique_ptr<TClockedChip> Ads12Chip(std::function<unsigned(int cycle)> answer) {
    auto chip = std::make_unique<TClockedChip>();
    chip->clock = TClockedChip::Line::Rts;
    chip->dataIn = TClockedChip::Line::Dtr;
    chip->selectByBreak = true;
    chip->cts = true;
    chip->out = [answer](int k) {
        const int cycle = k / 24;
        const int clock = k % 24;
        if (clock < 8) return true;
        return ((answer(cycle) >> (15 - (clock - 8))) & 1u) == 0;
    };
    return chip;
}

class Ads12Test : public ComLineTest {
protected:

    template <class Driver>
    void ReadsEveryChannelInOneStep() {
        const struct {
            unsigned word;  // twelve bits, then four
            int raw;        // of channel 0
            long double volts;
        } cases[] = {{0xABC0, 2748, 2.748L}, {0xFFFF, 10000, 10.0L}, {0x0001, 10000, 10.0L}, {0x0000, 0, 0.0L}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.word);
            // Channel n answers word + n * 16 (the over-range cases all alike).
            auto chip = Ads12Chip([&c](int cycle) { return c.word + ((c.word & 0xF) ? 0 : cycle % 8 * 16u); });
            auto driver = StartedOn<Driver>(*chip);
            driver->MachEsJetzt();
            EXPECT_EQ(chip->clocks, 8 * 24);
            for (int n = 0; n < 8; ++n) {
                EXPECT_EQ(chip->ReceivedByte(24 * n), Ads12ControlByte(n)) << n;
                // 1 mV per count; the over-range count reads 10.0.
                const int raw = (c.word & 0xF) ? c.raw : c.raw + n;
                ExpectVolts(driver->Port().Pins[static_cast<std::size_t>(n)]->Value, raw * 0.001L);
            }
            ExpectVolts(driver->Port().Pins[0]->Value, c.volts);
            EXPECT_TRUE(chip->levels.brk);  // released after the step
            driver->SimStop();
            device.ClearHooks();
        }
    }
};

TEST_F(Ads12Test, RegisterRoadReadsEveryChannelInOneStep) { ReadsEveryChannelInOneStep<TADS12>(); }
TEST_F(Ads12Test, LineRoadReadsEveryChannelInOneStep) { ReadsEveryChannelInOneStep<TADS12_API>(); }

TEST_F(Ads12Test, ControlBytes) {
    const unsigned expected[] = {0x8E, 0xCE, 0x9E, 0xDE, 0xAE, 0xEE, 0xBE, 0xFE};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Ads12ControlByte(c), expected[c]) << c;
}

TEST_F(Ads12Test, RegisterRoadSelectsWithTheLineControlAndWaitsForTheConversion) {
    auto chip = Ads12Chip([](int) { return 0u; });
    auto driver = StartedOn<TADS12>(*chip);
    device.SetRegister(kBase + kUartLineControl, 0x0B);
    device.log.clear();
    const int64_t before = clock.PerformanceCounter();
    driver->MachEsJetzt();
    EXPECT_GE(clock.PerformanceCounter() - before, 8 * 2'000'000);
    // Released: or 40; selected: and B0 (the low bits go with it).
    const std::vector<uint16_t> lcr = WritesTo(kBase + kUartLineControl);
    ASSERT_GE(lcr.size(), 3u);
    EXPECT_EQ(lcr[0], 0x4B);
    EXPECT_EQ(lcr[1], 0x00);
    EXPECT_EQ(lcr[2], 0x00);
    driver->SimStop();
}

TEST_F(Ads12Test, RegisterRoadWithoutABaseTouchesNoPort) {
    auto chip = Ads12Chip([](int) { return 0xABC0u; });
    OnRegisters(*chip);
    TADS12 driver;
    driver.BaseAddressText = "0";
    driver.ApplyConfig();
    driver.SimStart();
    driver.MachEsJetzt();
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(driver.Port().Pins[0]->GetRawValue(), 0);
    driver.SimStop();
}

TEST_F(Ads12Test, LineRoadStopsWhenThePortCloses) {
    auto chip = Ads12Chip([](int) { return 0xABC0u; });
    auto driver = StartedOn<TADS12_API>(*chip);
    // The port closes while the first conversion runs.
    driver->Port().WaitCallback = [&] { driver->Port().Comm->Close(); };
    driver->MachEsJetzt();
    EXPECT_EQ(chip->clocks, 8);  // the control byte only
    for (int n = 0; n < 8; ++n) EXPECT_EQ(driver->Port().Pins[static_cast<std::size_t>(n)]->GetRawValue(), 0) << n;
    EXPECT_EQ(driver->Port().Channel, 0);
    driver->SimStop();
}

TEST_F(Ads12Test, ChannelStartsAtZeroWithEveryRun) {
    auto chip = Ads12Chip([](int) { return 0u; });
    auto driver = StartedOn<TADS12_API>(*chip);
    driver->Port().Channel = 5;
    driver->SimStop();
    driver->SimStart();
    driver->MachEsJetzt();
    EXPECT_EQ(chip->ReceivedByte(0), 0x8E);
    driver->SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
