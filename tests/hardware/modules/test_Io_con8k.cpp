// The Conrad 8-channel interface by both roads against a model of it: the command pattern clocked
// in on RTS, the result clocked out inverted on CTS as the clock rises. The pattern's order, the
// result's channel and scale, the pacing of each road, and the register road's ten writes.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/Io_Con8K_API.h"
#include "hardware/modules/Io_con8k.h"

namespace nemrix::hwtest {
namespace {

// Exchange n (twelve clocks) answers cts(n, bit index 0 .. 11).
std::unique_ptr<TClockedChip> Conrad8Chip(std::function<bool(int exchange, int clock)> cts) {
    auto chip = std::make_unique<TClockedChip>();
    chip->outputOnRise = true;
    chip->out = [cts](int k) { return cts(k / 12, k % 12); };
    return chip;
}

class Conrad8Test : public ComLineTest {
protected:

    template <class Driver>
    void PatternAndResults() {
        const struct {
            const char* what;
            std::function<bool(int, int)> cts;
            int raw;
            long double volts;
        } cases[] = {
            {"clear only in the first clock", [](int, int k) { return k != 0; }, 2048, 2.5L},
            {"always clear", [](int, int) { return false; }, 4095, 4.998779296875L},
            {"always set", [](int, int) { return true; }, 0, 0.0L},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            auto chip = Conrad8Chip(c.cts);
            auto driver = StartedOn<Driver>(*chip);
            clock.AdvanceMs(3);
            driver->MachEsJetzt();
            EXPECT_EQ(chip->received, (std::vector<bool>{1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1}));
            EXPECT_EQ(driver->Port().Pins[7]->GetRawValue(), c.raw);  // K7 after a fresh load
            ExpectVolts(driver->Port().Pins[7]->Value, c.volts);
            EXPECT_TRUE(chip->levels.rts);  // RTS stays on between exchanges
            // Seven more exchanges: each pin once, with the result of the channel before.
            for (int n = 1; n < 8; ++n) {
                clock.AdvanceMs(3);
                driver->MachEsJetzt();
                EXPECT_EQ(chip->clocks, 12 * (n + 1));
            }
            for (int n = 0; n < 7; ++n) {
                EXPECT_EQ(driver->Port().Pins[static_cast<std::size_t>(n)]->GetRawValue(), c.raw) << n;
            }
            EXPECT_EQ(driver->Port().Channel, 0);
            driver->SimStop();
            device.ClearHooks();
        }
    }
};

TEST_F(Conrad8Test, RegisterRoadPatternAndResults) { PatternAndResults<T8KanalInterface>(); }
TEST_F(Conrad8Test, LineRoadPatternAndResults) { PatternAndResults<T8KanalInterface_API>(); }

TEST_F(Conrad8Test, EachExchangeLandsOnThePreviousChannel) {
    // Exchange n answers n + 1 (CTS inverted).
    auto chip = Conrad8Chip([](int exchange, int k) { return ((exchange + 1) >> (11 - k) & 1) == 0; });
    auto driver = StartedOn<T8KanalInterface_API>(*chip);
    for (int n = 0; n < 9; ++n) {
        clock.AdvanceMs(2);
        driver->MachEsJetzt();
    }
    EXPECT_EQ(driver->Port().Pins[7]->GetRawValue(), 9);  // the second exchange of channel 0
    for (int n = 0; n < 7; ++n) EXPECT_EQ(driver->Port().Pins[static_cast<std::size_t>(n)]->GetRawValue(), n + 2);
    driver->SimStop();
}

TEST_F(Conrad8Test, EachRoadKeepsItsPace) {
    auto registerChip = Conrad8Chip([](int, int) { return true; });
    auto lineChip = Conrad8Chip([](int, int) { return true; });
    auto registers = StartedOn<T8KanalInterface>(*registerChip);
    auto lines = StartedOn<T8KanalInterface_API>(*lineChip);
    clock.AdvanceMs(3);
    for (int step = 0; step < 4; ++step) {
        registers->MachEsJetzt();
        lines->MachEsJetzt();
        clock.AdvanceMs(2);
    }
    // Steps 2 ms apart: the register road (3 ms) serves every other one, the line road (2 ms) each.
    EXPECT_EQ(registerChip->clocks, 12 * 2);
    EXPECT_EQ(lineChip->clocks, 12 * 4);
    registers->SimStop();
    lines->SimStop();
}

TEST_F(Conrad8Test, RegisterRoadWritesEveryChangeTenTimes) {
    auto chip = Conrad8Chip([](int, int) { return true; });
    auto driver = StartedOn<T8KanalInterface>(*chip);
    EXPECT_TRUE(device.log.empty());  // no line prepared at run start
    clock.AdvanceMs(3);
    driver->MachEsJetzt();
    const std::vector<uint16_t> writes = WritesTo(kBase + kUartModemControl);
    ASSERT_EQ(writes.size(), 10u * (12 * 3 + 2));
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i], writes[i - i % 10]) << i;
    // Every change reads the register first.
    EXPECT_EQ(ReadsOf(kBase + kUartModemControl), 12 * 3 + 2);
    driver->SimStop();
}

TEST_F(Conrad8Test, NamesByLanguage) {
    const struct {
        const char* name;
        const char* apiName;
        const char* bibo;
        const char* apiBibo;
        const char* apiPort;
        const char* pin;
    } languages[] = {
        {"Conrad 8-Kanal-Interface", "Conrad 8-Kanal", "CONRAD\r8-Kanal", "CONRAD\r8-Kanal", "Analog-Eing\xE4nge",
         "Kanal 0"},
        {"Conrad 8-Channel-Interface", "Conrad 8 Channel", "CONRAD\r8-Channel", "CONRAD\r8-Channel", "Analogue inputs",
         "Channel 0"},
        {"Interface Conrad 8 Canaux", "8 canaux Conrad", "CONRAD\r8 Canaux", "8 Canaux\rCONRAD",
         "Entr\xE9" "es analogiques", "Canal 0"},
    };
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        const auto& l = languages[language];
        T8KanalInterface registers;
        T8KanalInterface_API lines;
        EXPECT_EQ(registers.Name, l.name);
        EXPECT_EQ(lines.Name, l.apiName);
        EXPECT_EQ(registers.BiboName(), l.bibo);
        EXPECT_EQ(lines.BiboName(), l.apiBibo);
        EXPECT_EQ(lines.Port().Name, l.apiPort);
        EXPECT_EQ(registers.Port().Pins[0]->Description, l.pin);
        EXPECT_EQ(registers.Port().Pins[0]->RawMax, 4096);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
