// The SERAI 1-8 by both roads against a model of the box: a start pulse on RTS loads the result,
// each clock on DTR shifts the next bit onto CTS. The register road's writes and run start, the
// line road's waits and run start, a closed port, and a port that cannot drive its lines.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_S18_API.h"
#include "hardware/modules/io_S18.h"

namespace nemrix::hwtest {
namespace {

// Models the box as a shift register that both drivers read through the same three lines, one by
// UART registers and the other by line functions. The falling edge of RTS selects bit 7, and each
// falling edge of DTR moves on to the next lower bit, so a driver must sample CTS before it ends
// the clock pulse. The tests compare the value read with the model's, then check the exact
// sequence of line changes and the pauses between them.
class TSerai18Chip final : public TChipModel {
public:
    explicit TSerai18Chip(unsigned v) : value(v) {}
    unsigned value;

protected:
    void OnChange(const TLineLevels& before) override {
        if (before.rts && !levels.rts) index_ = 7;
        if (before.dtr && !levels.dtr && index_ >= 0) --index_;
        // After the eighth clock, or before any start pulse, the index is -1 and CTS stays low.
        // For 0xA5 the bits appear as 1, 0, 1, 0, 0, 1, 0, 1.
        cts = index_ >= 0 && ((value >> index_) & 1u) != 0;
    }

private:
    int index_ = -1;
};

using Serai18Test = ComLineTest;

TEST_F(Serai18Test, BothRoadsReadTheBoxsResult) {
    const struct {
        unsigned value;
        long double volts;
    } cases[] = {{255, 5.0L}, {0xA5, 0xA5 * 5.0L / 255.0L}, {0, 0.0L}};
    // 255 is full scale at 5 V, so 0xA5 = 165 gives 165 * 5 / 255, about 3.235 V.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        {
            TSerai18Chip chip(c.value);
            OnRegisters(chip);
            Bench<TSerai18> bench;
            bench.h.Start();
            bench.h.Step();
            ExpectVolts(bench.Read("E1"), c.volts);
            bench.h.Stop();
            // Detaches the register hooks while the chip still exists, before the line road sets
            // up its own model.
            device.ClearHooks();
        }
        {
            TSerai18Chip chip(c.value);
            Bench<TSerai18_API> bench;
            OnLines(bench.driver(), chip);
            bench.h.Start();
            bench.h.Step();
            ExpectVolts(bench.Read("E1"), c.volts);
            bench.h.Stop();
        }
    }
}

TEST_F(Serai18Test, RegisterRoadWritesWholeValuesWithPauses) {
    TSerai18Chip chip(0x81);
    OnRegisters(chip);
    TSerai18 driver;
    driver.SimStart();
    // 0x40 is the break bit of the line control register, the counterpart of kSetBreak on the line
    // road.
    EXPECT_EQ(WritesTo(kBase + kUartLineControl), (std::vector<uint16_t>{0x40}));
    device.log.clear();
    driver.MachEsJetzt();
    // In the modem control register 0x02 is RTS and 0x01 is DTR. Whole values are written, so each
    // pulse ends with both lines low.
    std::vector<uint16_t> expected = {0x02, 0x00};
    for (int bit = 0; bit < 8; ++bit) expected.insert(expected.end(), {0x01, 0x00});
    EXPECT_EQ(WritesTo(kBase + kUartModemControl), expected);
    // The pauses are reads of the data register, two for each write: 18 writes make 36 reads.
    EXPECT_EQ(ReadsOf(kBase + kUartData), 2 * static_cast<int>(expected.size()));
    EXPECT_EQ(ReadsOf(kBase + kUartModemStatus), 8);
    EXPECT_EQ(driver.SubPorts[0]->Pins[0]->GetRawValue(), 0x81);
    driver.SimStop();
}

TEST_F(Serai18Test, LineRoadSetsBreakAtStartAndWaitsOnTheClock) {
    TSerai18Chip chip(0x3C);
    TSerai18_API driver;
    OnLines(driver, chip);
    driver.SimStart();
    EXPECT_EQ(EscapeFunctions(), (std::vector<uint32_t>{platform::kSetBreak}));
    escapes.clear();
    driver.MachEsJetzt();
    const int64_t end = clock.PerformanceCounter();
    std::vector<uint32_t> expected = {platform::kSetRts, platform::kClrRts};
    for (int bit = 0; bit < 8; ++bit) expected.insert(expected.end(), {platform::kSetDtr, platform::kClrDtr});
    // An assertion that stops the test, because the loop below reads escapes in pairs and relies
    // on their number.
    ASSERT_EQ(EscapeFunctions(), expected);
    // Index 2 skips the RTS pulse. Each pair is then DTR set and cleared, and the line must stay
    // high for at least 2 ms.
    for (std::size_t i = 2; i < escapes.size(); i += 2) {
        EXPECT_GE(escapes[i + 1].ns - escapes[i].ns, 2'000'000) << "clock " << i / 2;
    }
    // The step must also wait at least 5 ms after the last falling edge before it returns.
    EXPECT_GE(end - escapes.back().ns, 5'000'000);
    EXPECT_EQ(driver.SubPorts[0]->Pins[0]->GetRawValue(), 0x3C);
    driver.SimStop();
}

TEST_F(Serai18Test, LineRoadWithoutAnOpenPortDoesNothing) {
    TSerai18Chip chip(0xFF);
    TSerai18_API driver;  // no COM port chosen
    driver.SimStart();
    driver.MachEsJetzt();
    // The model would deliver 255, so a raw value of 0 shows that nothing was read.
    EXPECT_EQ(driver.SubPorts[0]->Pins[0]->GetRawValue(), 0);
    EXPECT_TRUE(escapes.empty());
    driver.SimStop();
}

TEST_F(Serai18Test, LinesThatCannotBeDrivenFailTheStep) {
    TSerai18Chip chip(0xFF);
    TSerai18_API driver;
    OnLines(driver, chip, /*canDriveLines=*/false);
    EXPECT_THROW(driver.SimStart(), ECommError);
    EXPECT_THROW(driver.MachEsJetzt(), ECommError);
    // Stopping must not throw, even though the start failed.
    driver.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
