// Sensor meters: text frames in, channels and display text out, with the markers each looks for.
#include <gtest/gtest.h>

#include "hardware/meters/Mm_Sensors.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

struct SensorCase {
    const char* what;
    std::vector<std::string> frames;
    std::vector<double> values;
    std::string display;
};

// Each case gets a meter of its own and so starts afresh; only the frames within one case build on
// each other, which is how a case shows an earlier reading surviving a rejected frame.
template <class T>
void CheckFrames(int type, const std::vector<SensorCase>& cases) {
    for (const SensorCase& c : cases) {
        T meter(type);
        ExpectDecoded(meter, c.frames, c.values, c.display, c.what);
    }
}

// LX 1108: 16 characters; "5" at 5 for lux, the range at 7, the number at 12..15.
std::string Lx(char lux, char range, const std::string& number) {
    // number has to be four characters long for the CR to land at 16.
    std::string f = "0000" + std::string(1, lux) + "0" + std::string(1, range) + "0000" + number + "\r";
    return f;
}

// Manometer 910: code at 4..5, sign at 6, decimals at 7, number at 8..15.
std::string Mano(const std::string& code, char sign, char decimals, const std::string& number) {
    // code takes two characters and number eight, padded with blanks on the left.
    return "AB " + code + sign + decimals + number + "\r";
}

using SensorTest = MeterTest;

TEST_F(SensorTest, Anemometer) {
    // The channels run against the frame order: channel 1 is the second number, channel 2 the
    // first, here multiplied by 1000 for the k.
    CheckFrames<TAnemometer8903>(9, {
        {"k in character 7", {" 1.25 k     3.40\r"}, {3.4, 1250.0}, ""},
        {"blank prefix", {" 1.25       3.40\r"}, {3.4, 1.25}, ""},
    });
    EXPECT_EQ(TAnemometer8903(9).WatchdogTimer().Interval(), 3000u);
}

TEST_F(SensorTest, HygrometerAndThermometers) {
    // Channel 1 is the percentage and channel 2 the temperature as sent, so 74.3F stays 74.3.
    // Without the % the temperature is not taken either.
    CheckFrames<THygrometer8711>(10, {
        {"both", {"+23.5C  45.2%  \r"}, {45.2, 23.5}, ""},
        {"no % in 8..15: nothing", {"+23.5C  45.2%  \r", "+24.5C  46.2   \r"}, {45.2, 23.5}, ""},
        {"fahrenheit", {"+74.3F  45.2%  \r"}, {45.2, 74.3}, ""},
    });
    THygrometer8711 hygrometer(10);
    EXPECT_EQ(hygrometer.FrameTimerObject().Interval(), 300u);
    EXPECT_EQ(hygrometer.WatchdogTimer().Interval(), 3000u);

    // The two markers differ in weight: without C or F the first part rejects the whole frame, the
    // second only its own channel.
    CheckFrames<TThermometer8851>(18, {
        {"two channels", {" 23.5 C    -18.25 F    \r"}, {23.5, -18.25}, ""},
        {"second part without C or F keeps channel 2",
         {" 23.5 C    -18.25 F    \r", " 24.5 C    -19.25 X    \r"}, {24.5, -18.25}, ""},
        {"first part without marker: nothing", {" 23.5 C    -18.25 F    \r", " 24.5 X    -19.25 F    \r"},
         {23.5, -18.25}, ""},
    });
    CheckFrames<TThermometer8851>(16, {{"one channel", {" 23.5 C  \r"}, {23.5}, ""}});
    CheckFrames<TManometer82xxx>(17, {{"first number", {"P = 1013.25 hPa\r"}, {1013.25}, ""}});
}

TEST_F(SensorTest, LightMeter) {
    // Ranges 1 and 3 move the point of 1234 to give 123.4 and 1.234; ranges 7 and 8 append one and
    // two zeros, so 0012 becomes 001200. Bytes 0x19 and 0x18 in the number set channel 3 or 2 to 5
    // and the value to 0; they end their literals because the 4 would otherwise join the escape.
    // Range 9 still updates the text and the lux channel, while a bad number changes nothing.
    CheckFrames<TLX1108>(22, {
        {"lux range 0", {Lx('5', '0', "1234")}, {1234.0, 0.0, 0.0, 5.0}, "1234 Lux"},
        {"range 7", {Lx('5', '7', "1234")}, {12340.0, 0.0, 0.0, 5.0}, "12340 Lux"},
        {"range 8, foot-candles", {Lx('0', '8', "0012")}, {1200.0, 0.0, 0.0, 0.0}, "001200 Fc"},
        {"range 3", {Lx('5', '3', "1234")}, {1.234, 0.0, 0.0, 5.0}, "1.234 Lux"},
        {"range 1", {Lx('5', '1', "1234")}, {123.4, 0.0, 0.0, 5.0}, "123.4 Lux"},
        {"underrange", {Lx('5', '0', "1234"), Lx('5', '0', "12\x19" "4")}, {0.0, 0.0, 5.0, 5.0}, "0000 Lux"},
        {"overrange", {Lx('5', '0', "12\x18" "4")}, {0.0, 5.0, 0.0, 5.0}, "0000 Lux"},
        {"15 characters: nothing", {Lx('5', '0', "1234").substr(0, 15)}, {0.0, 0.0, 0.0, 0.0}, ""},
        {"range 9 keeps the value", {Lx('5', '0', "1234"), Lx('0', '9', "5678")}, {1234.0, 0.0, 0.0, 0.0}, "5678 Fc"},
        {"number field not a number", {Lx('5', '0', "1234"), Lx('0', '0', "12a4")}, {1234.0, 0.0, 0.0, 5.0},
         "1234 Lux"},
    });
    TLX1108 meter(22);
    EXPECT_EQ(meter.ShortNames, (std::vector<std::string>{"K1", "O", "U", "Lux"}));
    EXPECT_EQ(meter.Names[3], "Lux/Fc");
}

TEST_F(SensorTest, Manometer910) {
    // Channel 1 is the pressure in pascal, channel 2 the number in the unit sent: 12345 with one
    // decimal is 1234.5 mbar, and times 100 that is 123450. An unknown code keeps both channels
    // but replaces the text; a bad number keeps the text too.
    CheckFrames<TManometer910>(34, {
        {"mbar", {Mano("86", '0', '1', "   12345")}, {123450.0, 1234.5}, "1234.500 mbar"},
        {"negative psi", {Mano("23", '1', '2', "   12345")}, {-123.45 * 6894.757293178, -123.45}, "-123.450 psi"},
        {"no decimals", {Mano("26", '0', '0', "       2")}, {202650.0, 2.0}, "2.000 Atm"},
        {"unknown code", {Mano("86", '0', '1', "   12345"), Mano("99", '0', '1', "   54321")}, {123450.0, 1234.5},
         "??"},
        {"not a number", {Mano("86", '0', '1', "   12345"), Mano("86", '0', '1', "   1x345")}, {123450.0, 1234.5},
         "1234.500 mbar"},
        {"15 characters: nothing", {Mano("86", '0', '1', "   12345").substr(0, 15)}, {0.0, 0.0}, ""},
    });
    TManometer910 meter(34);
    DecodeOnce(meter, Mano("86", '0', '1', "   12345"));
    EXPECT_TRUE(meter.Frame.empty()) << "the frame is cleared after every decode";
}

}  // namespace
}  // namespace nemrix::metertest
