// The SERAI 6-10 by both roads against a model of the box: the address bits clocked in on RTS, the
// previous channel's result clocked out on CTS while DSR reports it ready. The result's channel,
// the 3 ms pacing, DSR, the pins and the register road's UART set-up at run start.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_S610.h"
#include "hardware/modules/IO_S610_API.h"

namespace nemrix::hwtest {
namespace {

// Transfer n (ten clocks) answers results[n]; the bit goes onto CTS as the clock rises.
std::unique_ptr<TClockedChip> Serai610Chip(std::vector<unsigned> results) {
    auto chip = std::make_unique<TClockedChip>();
    chip->outputOnRise = true;
    chip->dsr = true;
    chip->out = [results](int k) {
        const std::size_t transfer = static_cast<std::size_t>(k / 10);
        return transfer < results.size() && ((results[transfer] >> (9 - k % 10)) & 1u) != 0;
    };
    return chip;
}

class Serai610Test : public ComLineTest {
protected:
    // A step 3 ms after the one before.
    template <class Driver>
    void Step(Driver& driver) {
        clock.AdvanceMs(3);
        driver.MachEsJetzt();
    }

    template <class Driver>
    void AddressesAndResults() {
        auto chip = Serai610Chip({100, 200, 300, 400, 500, 600, 700});
        auto driver = StartedOn<Driver>(*chip);
        auto& port = driver->Port();
        Step(*driver);
        Step(*driver);
        // Channel 0 went out first; its result came with the second transfer.
        EXPECT_EQ(port.Pins[5]->GetRawValue(), 100);
        EXPECT_EQ(port.Pins[0]->GetRawValue(), 200);
        EXPECT_EQ(port.Pins[0]->Label, "K2");
        for (int n = 2; n < 7; ++n) Step(*driver);
        EXPECT_EQ(port.Pins[5]->GetRawValue(), 700);  // channel 5's result after channel 0 again
        EXPECT_EQ(port.Channel, 1);
        const std::vector<bool> channel1(chip->received.begin() + 10, chip->received.begin() + 20);
        const std::vector<bool> channel5(chip->received.begin() + 50, chip->received.begin() + 60);
        EXPECT_EQ(channel1, (std::vector<bool>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(channel5, (std::vector<bool>{0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
        driver->SimStop();
    }

    template <class Driver>
    void PacedAndWaitingForDsr() {
        auto chip = Serai610Chip({1023, 1023, 1023});
        auto driver = StartedOn<Driver>(*chip);
        auto& port = driver->Port();
        Step(*driver);
        const int clocks = chip->clocks;
        EXPECT_EQ(clocks, 10);
        clock.AdvanceMs(2);
        driver->MachEsJetzt();  // within 3 ms of the first: nothing
        EXPECT_EQ(chip->clocks, clocks);
        EXPECT_EQ(port.Channel, 1);
        chip->dsr = false;
        Step(*driver);
        EXPECT_EQ(chip->clocks, clocks);
        EXPECT_EQ(port.Pins[0]->Value, 0.0L);
        EXPECT_EQ(port.Channel, 1);
        chip->dsr = true;
        Step(*driver);
        ExpectVolts(port.Pins[0]->Value, 5.0L);  // K2: 1023 over -5 .. 5
        driver->SimStop();
    }
};

TEST_F(Serai610Test, RegisterRoadAddressesAndResults) { AddressesAndResults<TSerai610>(); }
TEST_F(Serai610Test, LineRoadAddressesAndResults) { AddressesAndResults<TSerai610_API>(); }
TEST_F(Serai610Test, RegisterRoadPacedAndWaitingForDsr) { PacedAndWaitingForDsr<TSerai610>(); }
TEST_F(Serai610Test, LineRoadPacedAndWaitingForDsr) { PacedAndWaitingForDsr<TSerai610_API>(); }

TEST_F(Serai610Test, ChannelIndexSurvivesAStop) {
    auto chip = Serai610Chip({10, 20, 30});
    auto driver = StartedOn<TSerai610_API>(*chip);
    Step(*driver);
    Step(*driver);
    driver->SimStop();
    driver->SimStart();
    Step(*driver);
    EXPECT_EQ(driver->Port().Pins[1]->GetRawValue(), 30);  // channel 1's result after the restart
    EXPECT_EQ(driver->Port().Channel, 3);
    driver->SimStop();
}

TEST_F(Serai610Test, RegisterRoadSetsTheUartUpAtRunStart) {
    auto chip = Serai610Chip({});
    OnRegisters(*chip);
    TSerai610 driver;
    device.SetRegister(kBase + kUartLineControl, 0x03);
    driver.SimStart();
    // (write, register, value): the divisor 12, 8 data bits, no interrupts, lines off, three reads.
    const struct {
        bool write;
        int offset, value;
    } expected[] = {{true, 3, 0x80}, {true, 0, 0x0C}, {true, 1, 0x00}, {true, 3, 0x03}, {true, 1, 0x00},
                    {true, 4, 0x00}, {false, 0, 0},   {false, 0, 0},   {false, 0, 0}};
    ASSERT_GE(device.log.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(device.log[i].write, expected[i].write) << i;
        EXPECT_EQ(device.log[i].port, kBase + expected[i].offset) << i;
        if (expected[i].write) {
            EXPECT_EQ(device.log[i].value, expected[i].value) << i;
        }
    }
    // Then RTS off, DTR off and break on, bit by bit.
    EXPECT_FALSE(chip->levels.dtr);
    EXPECT_FALSE(chip->levels.rts);
    EXPECT_TRUE(chip->levels.brk);
    EXPECT_EQ(device.Register(kBase + kUartLineControl), 0x43);
    driver.SimStop();
}

TEST_F(Serai610Test, PinsAndNames) {
    const char* const descriptions[] = {"Klemme 2", "Connector 2", "Connecteur 2"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        TSerai610 registers;
        TSerai610_API lines;
        EXPECT_EQ(registers.Port().Pins[0]->Description, descriptions[language]);
        EXPECT_EQ(lines.Port().Pins[0]->Description, descriptions[language]);
        EXPECT_EQ(lines.Port().Name, registers.Port().Name);
    }
    SetLanguageIndex(0);
    TSerai610 driver;
    const long double ranges[6][2] = {{-5, 5}, {0, 10}, {-10, 10}, {-10, 10}, {0, 10}, {-5, 5}};
    for (int n = 0; n < 6; ++n) {
        const TPin& pin = *driver.Port().Pins[static_cast<std::size_t>(n)];
        EXPECT_EQ(pin.Label, "K" + std::to_string(n + 2));
        EXPECT_EQ(pin.RangeMin, ranges[n][0]);
        EXPECT_EQ(pin.RangeMax, ranges[n][1]);
        EXPECT_EQ(pin.RawMax, 1023);
        EXPECT_TRUE(pin.RangeEditable);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
