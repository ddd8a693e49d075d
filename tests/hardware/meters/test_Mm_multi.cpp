// The multimeter model: prefix factors, number extraction, trimming, channel names by language,
// channels outside the store, number texts without the process locale.
#include <gtest/gtest.h>

#include "hardware/meters/Mm_HIDmulti.h"
#include "hardware/meters/test_MeterFixture.h"
#include "platform/Locale.h"

namespace nemrix::metertest {
namespace {

using ModelTest = MeterTest;

// The first character alone picks the factor, upper and lower case K alike: "pa" scales by 1e-12
// although it is no pico unit, and " mV" gives 1.0 because its first character is a space. "psi"
// is the exception, as its p would otherwise make it 1e-12. The comparison is exact in long
// double, so a factor computed in double would fail.
TEST_F(ModelTest, PrefixFactorByFirstCharacter) {
    const struct {
        std::string unit;
        long double factor;
    } cases[] = {
        {"psi", 1.0L},   {"", 1.0L},       {"kOhm", 1000.0L}, {"KOhm", 1000.0L}, {"MOhm", 1e6L},
        {"mV", 1e-3L},   {"\xB5" "A", 1e-6L}, {"uF", 1e-6L},  {"nF", 1e-9L},     {"pF", 1e-12L},
        {"GOhm", 1e9L},  {"Hz", 1.0L},     {"V", 1.0L},       {"\xB0" "C", 1.0L}, {"db", 1.0L},
        {"pa", 1e-12L},  {" mV", 1.0L},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMultimeter::PrefixFactor(c.unit), c.factor) << c.unit;
        EXPECT_EQ(THIDMultimeter::PrefixFactor(c.unit), c.factor) << c.unit;
    }
}

TEST_F(ModelTest, ExtractNumberTrimTextAndTextValues) {
    // The first number in the text wins, wherever it stands: "T1 = 23.5C" yields "1" from the
    // label and never reaches 23.5. A text without digits yields an empty string.
    const struct {
        std::string text, number;
    } numbers[] = {
        {"abc", ""}, {"x-1.5E3V", "-1.5E3"}, {"rH = 45.2 %", "45.2"}, {"T1 = 23.5C", "1"}, {"", ""},
    };
    for (const auto& c : numbers) EXPECT_EQ(TMultimeter::ExtractNumber(c.text), c.number) << c.text;

    EXPECT_EQ(TMultimeter::TrimText("  12.3 mV  "), "12.3 mV");
    EXPECT_EQ(TMultimeter::TrimText("    "), "");

    // Under a "," decimal symbol the meters' texts still read with ".".
    platform::SetLocale(platform::LocaleSettings::German());
    // After trimming, the whole text has to be a number with "." as its decimal symbol; anything
    // else counts as 0.0. So "1 2" and "12,34" give 0.0, not the 1 or 12 they begin with.
    const struct {
        std::string text;
        double value;
    } values[] = {
        {"-012.34", -12.34}, {" +1.5 ", 1.5}, {"1.234E3", 1234.0}, {"O.L", 0.0}, {"12,34", 0.0},
        {"", 0.0}, {"1 2", 0.0}, {"-", 0.0},
    };
    for (const auto& c : values) EXPECT_DOUBLE_EQ(MeterTextValue(c.text), c.value) << c.text;
    platform::ResetLocale();

    EXPECT_EQ(FormatWithThousands(12340.0, 3), "12,340.000");
    EXPECT_EQ(FormatWithThousands(-1234567.5, 1), "-1,234,567.5");
    EXPECT_EQ(FormatWithThousands(123.4, 3), "123.400");
    // A value that rounds to zero loses its minus sign as well.
    EXPECT_EQ(FormatWithThousands(-0.0001, 3), "0.000");
}

TEST_F(ModelTest, ChannelNamesFollowTheLanguageExceptOnUsbMeters) {
    const struct {
        int language;
        std::vector<std::string> names, shortNames;
    } cases[] = {
        {0, {"Kanal 1", "Kanal 2", "Kanal 3"}, {"K1", "K2", "K3"}},
        {1, {"Channel 1", "Channel 2", "Channel 3"}, {"CH1", "CH2", "CH3"}},
        {2, {"Canal 1", "Canal 2", "Canal 3"}, {"CH1", "CH2", "CH3"}},
    };
    for (const auto& c : cases) {
        // The language is switched before the meters are built, because their names are compared
        // right after SetKanalAnz.
        test::ScopedLanguage language(c.language);
        TMultimeter meter;
        meter.SetKanalAnz(3);
        EXPECT_EQ(meter.Names, c.names);
        EXPECT_EQ(meter.ShortNames, c.shortNames);
        THIDMultimeter usb;
        usb.SetKanalAnz(3);
        // The USB meter is held against the German row in each language, while the plain meter
        // follows the row of the loop.
        EXPECT_EQ(usb.Names, cases[0].names) << c.language;
        EXPECT_EQ(usb.ShortNames, cases[0].shortNames);
    }
}

class TTwoValueMeter : public TSerialMultimeter {
public:
    TTwoValueMeter() { SetKanalAnz(2); }

protected:
    void DecodeFrame() override {
        // Channels count from 1, so Value(1) lands in Values[0] of the reading.
        Value(1) = 1.5;
        Value(2) = -2.5;
        Display() = Frame;
    }
};

TEST_F(ModelTest, ChannelsOutsideTheStoreReadZeroAndZeroValuesClearsAll) {
    TTwoValueMeter meter;
    const TMeterReading reading = DecodeOnce(meter, "1.5 V");
    EXPECT_EQ(reading.Values, (std::vector<double>{1.5, -2.5}));
    EXPECT_EQ(reading.DisplayText, "1.5 V");
    EXPECT_EQ(meter.ChannelValue(1), 1.5L);
    EXPECT_EQ(meter.ChannelValue(2), -2.5L);
    // Only channels 1 and 2 exist here; numbers above, at zero and below zero read 0.0 instead of
    // touching memory outside the store.
    EXPECT_EQ(meter.ChannelValue(3), 0.0L);
    EXPECT_EQ(meter.ChannelValue(0), 0.0L);
    EXPECT_EQ(meter.ChannelValue(-1), 0.0L);
    meter.ZeroValues();
    EXPECT_EQ(meter.Reading().Values, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(meter.Reading().DisplayText, "1.5 V") << "the display text stays";
}

}  // namespace
}  // namespace nemrix::metertest
