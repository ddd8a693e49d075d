// The SERAI 8-12 by both roads against a model of the box: the control byte clocked in on RTS, the
// result clocked out on CTS after each falling clock; the register road's three byte exchanges and
// the line road's eight bits out and sixteen in; the channel rotation and the run starts.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_S812.h"
#include "hardware/modules/IO_S812_API.h"

namespace nemrix::hwtest {
namespace {

// Each step is 24 clocks; clock k of a step answers bits[k].
std::unique_ptr<TClockedChip> Serai812Chip(std::vector<bool> bits) {
    auto chip = std::make_unique<TClockedChip>();
    chip->out = [bits](int k) { return bits.at(static_cast<std::size_t>(k % 24)); };
    return chip;
}

std::vector<bool> Concat(std::initializer_list<std::vector<bool>> parts) {
    std::vector<bool> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class Serai812Test : public ComLineTest {};

TEST_F(Serai812Test, BothRoadsRotateThroughTheChannelsAndRead2748) {
    // The register road receives AB and CD after the control byte; the line road 0ABC in 16 bits.
    auto registerChip = Serai812Chip(Concat({BitsOf(0, 8), BitsOf(0xAB, 8), BitsOf(0xCD, 8)}));
    auto lineChip = Serai812Chip(Concat({BitsOf(0, 8), BitsOf(2748 << 4, 16)}));
    OnRegisters(*registerChip);
    TSerai812 registers;
    TSerai812_API lines;
    OnLines(lines, *lineChip);
    registers.SimStart();
    lines.SimStart();
    const unsigned controls[] = {0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E};
    for (int step = 0; step < 8; ++step) {
        registers.MachEsJetzt();
        lines.MachEsJetzt();
        EXPECT_EQ(registerChip->ReceivedByte(24 * step), controls[step]) << step;
        EXPECT_EQ(lineChip->ReceivedByte(24 * step), controls[step]) << step;
        for (TIOPort* port : {static_cast<TIOPort*>(&registers.Port()), static_cast<TIOPort*>(&lines.Port())}) {
            for (int n = 0; n < 8; ++n) {
                EXPECT_EQ(port->Pins[static_cast<std::size_t>(n)]->GetRawValue(), n <= step ? 2748 : 0) << step;
            }
        }
    }
    ExpectVolts(registers.Port().Pins[0]->Value, 2.748L);
    ExpectVolts(lines.Port().Pins[0]->Value, 2.748L);
    EXPECT_EQ(registers.Port().Channel, 0);
    registers.SimStop();
    lines.SimStop();
}

TEST_F(Serai812Test, RegisterRoadExchangeWrites) {
    auto chip = Serai812Chip(std::vector<bool>(24, false));
    OnRegisters(*chip);
    TSerai812 driver;
    driver.SimStart();
    EXPECT_EQ(WritesTo(kBase + kUartModemControl), (std::vector<uint16_t>{0}));
    EXPECT_EQ(WritesTo(kBase + kUartLineControl), (std::vector<uint16_t>{0x40}));
    device.log.clear();
    driver.MachEsJetzt();
    // d, d + 1, d per bit (d = 2 for a one), each followed by a pause; 0 after each byte.
    std::vector<uint16_t> expected;
    for (unsigned byte : {0xFEu, 0u, 0u}) {
        for (bool bit : BitsOf(byte, 8)) {
            const uint16_t d = bit ? 2 : 0;
            expected.insert(expected.end(), {d, static_cast<uint16_t>(d + 1), d});
        }
        expected.push_back(0);
    }
    EXPECT_EQ(WritesTo(kBase + kUartModemControl), expected);
    EXPECT_EQ(ReadsOf(kBase + kUartData), 2 * 72);
    driver.SimStop();
}

TEST_F(Serai812Test, LineRoadRunStartAndWaits) {
    auto chip = Serai812Chip(std::vector<bool>(24, true));
    TSerai812_API driver;
    OnLines(driver, *chip);
    driver.SimStart();
    EXPECT_EQ(EscapeFunctions(), (std::vector<uint32_t>{platform::kSetBreak, platform::kClrDtr, platform::kClrRts}));
    escapes.clear();
    driver.MachEsJetzt();
    const int64_t end = clock.PerformanceCounter();
    ASSERT_EQ(escapes.size(), 8u * 3 + 1 + 16 * 2);
    EXPECT_EQ(escapes[24].function, platform::kClrRts);
    EXPECT_GE(escapes[25].ns - escapes[24].ns, 10'000);  // 0.01 ms after RTS drops
    EXPECT_GE(escapes[1].ns - escapes[0].ns, 10'000);    // spin waits around the clock
    EXPECT_GE(end - escapes.back().ns, 1'000'000);
    // CTS set at every clock: the twelve weights, nothing for the last four.
    EXPECT_EQ(driver.Port().Pins[0]->GetRawValue(), 4095);
    driver.SimStop();
}

TEST_F(Serai812Test, LabelsByRoadAndLanguage) {
    const char* const lineLabels[] = {"K1", "CH1", "C1"};
    const char* const descriptions[] = {"Kanal 1", "Channel 1", "Canal 1"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        TSerai812 registers;
        TSerai812_API lines;
        EXPECT_EQ(registers.Port().Pins[0]->Label, "CH1");
        EXPECT_EQ(lines.Port().Pins[0]->Label, lineLabels[language]);
        EXPECT_EQ(lines.Port().Pins[0]->Description, descriptions[language]);
        EXPECT_EQ(registers.Port().Pins[7]->RangeMax, 4.095L);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
