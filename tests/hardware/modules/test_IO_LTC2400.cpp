// The ELV LTC2400 converter against a model of the chip on the COM port's lines: busy while CTS is
// set, a word of 32 bits shifted out on CTS after an RTS pulse, one bit per DTR clock. The run
// start's line sequence, the wait for the conversion, and the word's sign and over-range rules.
#include <gtest/gtest.h>

#include "hardware/modules/ComLineChipFixture.h"
#include "hardware/modules/IO_LTC2400.h"

namespace nemrix::hwtest {
namespace {

class TLtc2400Chip final : public TChipModel {
public:
    uint32_t word = 0;
    bool converting = false;
    bool Cts() const override { return converting || cts; }

protected:
    void OnChange(const TLineLevels& before) override {
        if (before.rts && !levels.rts) index_ = 31;
        if (before.dtr && !levels.dtr && index_ >= 0) --index_;
        cts = index_ >= 0 && ((word >> index_) & 1u) != 0;
    }

private:
    int index_ = -1;
};

class Ltc2400Test : public ComLineTest {};

TEST_F(Ltc2400Test, RunStartTogglesBreakThenPulsesRts) {
    TLtc2400Chip chip;
    TLTC2400 driver;
    OnLines(driver, chip);
    driver.SimStart();
    EXPECT_EQ(EscapeFunctions(), (std::vector<uint32_t>{platform::kSetBreak, platform::kClrBreak, platform::kSetBreak,
                                                       platform::kSetRts, platform::kClrRts}));
    ASSERT_EQ(escapes.size(), 5u);
    EXPECT_GE(escapes[3].ns - escapes[2].ns, 10'000'000);
    driver.SimStop();
}

TEST_F(Ltc2400Test, WordsBySignAndRange) {
    const struct {
        uint32_t word;  // b1 is bit 31
        long double reference;
        long double volts;
    } cases[] = {
        {0x0FFFFFFF, 5.0L, -5.0L / 268435455.0L},                                   // b3 clear: negative
        {0x28000000, 5.0L, 2.5000000093132257L},                                   // b3 set, b4 clear
        {0x30000001, 5.0L, 5.0L * (1.0L + 0x0FFFFFFF) / 268435455.0L},             // over range
        {0x2FFFFFFF, 2.5L, 2.5L},                                                  // full scale of the reference
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        TLtc2400Chip chip;
        chip.word = c.word;
        TLTC2400 driver;
        OnLines(driver, chip);
        driver.Port().Pins[0]->RangeMax = c.reference;
        driver.SimStart();
        driver.MachEsJetzt();
        ExpectVolts(driver.Port().Pins[0]->Value, c.volts);
        driver.SimStop();
    }
}

TEST_F(Ltc2400Test, NoReadWhileTheConversionRuns) {
    TLtc2400Chip chip;
    chip.word = 0x28000000;
    chip.converting = true;
    TLTC2400 driver;
    OnLines(driver, chip);
    driver.SimStart();
    escapes.clear();
    driver.MachEsJetzt();
    EXPECT_TRUE(escapes.empty());
    EXPECT_EQ(driver.Port().Pins[0]->Value, 0.0L);
    chip.converting = false;
    driver.MachEsJetzt();
    EXPECT_EQ(escapes.size(), 2u + 64u);
    driver.SimStop();
}

TEST_F(Ltc2400Test, ResultOfTheBits) {
    EXPECT_EQ(Ltc2400Result(std::string(32, '1')), 0x0FFFFFFF + 0x0FFFFFFF);
    EXPECT_EQ(Ltc2400Result(std::string(32, '0')), -0x10000000);
    EXPECT_EQ(Ltc2400Result("101"), 0);
}

}  // namespace
}  // namespace nemrix::hwtest
