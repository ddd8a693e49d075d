// The anemometer: its 16-character frame decoded (codes, sign, decimals, the units, unknown codes
// and broken value fields), then the meter on a pseudo-terminal: nothing sent, a frame in two
// parts, two frames in one burst dropped, each reading kept across frames of the other kind.
#include <gtest/gtest.h>

#include "hardware/modules/Io_Voltcraft_AN80.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// A frame from its fields: three leading characters, code, sign, decimals, eight-character value,
// one trailing character.
std::string Frame(const std::string& code, char sign, char decimals, const std::string& value) {
    std::string frame = "\x02" "41" + code + sign + decimals + value + "\r";
    EXPECT_EQ(frame.size(), 16u);
    return frame;
}

TEST(AN80Frame, DecodesSpeedAndTemperature) {
    using Kind = TAN80Reading::TKind;
    const struct {
        std::string frame;
        Kind kind;
        long double value;
        int unit;
        bool celsius;
    } cases[] = {
        {Frame("08", '0', '1', "00000123"), Kind::Speed, 12.3L, 0, false},
        {Frame("12", '0', '0', "00000042"), Kind::Speed, 42.0L, 1, false},
        {Frame("11", '0', '2', "00001234"), Kind::Speed, 12.34L, 2, false},
        {Frame("09", '0', '3', "00001234"), Kind::Speed, 1.234L, 3, false},
        {Frame("10", '0', '4', "00012345"), Kind::Speed, 1.2345L, 4, false},
        {Frame("08", '0', '5', "00000123"), Kind::Speed, 123.0L, 0, false},  // no such decimals: none
        {Frame("01", '1', '2', "00000550"), Kind::Temperature, -5.5L, 0, true},
        {Frame("02", '0', '1', "00000725"), Kind::Temperature, 72.5L, 0, false},
        {Frame("02", '2', '1', "00000725"), Kind::Temperature, 72.5L, 0, false},  // only "1" is negative
        {Frame("99", '0', '1', "00000123"), Kind::None, 0.0L, 0, false},
        {Frame("08", '0', '1', "00A00123"), Kind::None, 0.0L, 0, false},
        {Frame("08", '0', '1', "        "), Kind::None, 0.0L, 0, false},
        {Frame("08", '0', '1', "0000012 "), Kind::None, 0.0L, 0, false},
        {Frame("08", '0', '1', "    -123"), Kind::Speed, -12.3L, 0, false},
        {Frame("08", '0', '1', "00000123") + "x", Kind::None, 0.0L, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const TAN80Reading reading = DecodeAN80Frame(c.frame);
        EXPECT_EQ(reading.Kind, c.kind);
        if (reading.Kind != c.kind || c.kind == Kind::None) continue;
        EXPECT_DOUBLE_EQ(static_cast<double>(reading.Value), static_cast<double>(c.value));
        if (c.kind == Kind::Speed) { EXPECT_EQ(reading.Unit, c.unit); }
        if (c.kind == Kind::Temperature) { EXPECT_EQ(reading.Celsius, c.celsius); }
    }
}

using AN80Test = SerialModuleTest;

TEST_F(AN80Test, ListensOnlyAndKeepsEachReadingAcrossTheOtherKind) {
    TAN80 driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_8);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    TAN80Port& port = driver.Data();
    const auto value = [&](int pin) { return static_cast<double>(port.PinAt(pin).Value); };

    // A frame in two parts across steps decodes once.
    const std::string speed = Frame("12", '0', '1', "00000123");
    Answer(driver, speed.substr(0, 9));
    driver.MachEsJetzt();
    EXPECT_EQ(value(TAN80Port::kSpeed), 0.0);
    Answer(driver, speed.substr(9));
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(value(TAN80Port::kSpeed), 12.3);
    EXPECT_EQ(value(TAN80Port::kUnit), 1.0);
    EXPECT_TRUE(port.Received.empty());

    // Temperature frames leave the speed as it was.
    Answer(driver, Frame("01", '1', '2', "00000550"));
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(value(TAN80Port::kTemperature), -5.5);
    EXPECT_EQ(value(TAN80Port::kCelsius), 5.0);
    EXPECT_DOUBLE_EQ(value(TAN80Port::kSpeed), 12.3);
    Answer(driver, Frame("02", '0', '1', "00000725"));
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(value(TAN80Port::kTemperature), 72.5);
    EXPECT_EQ(value(TAN80Port::kCelsius), 0.0);
    EXPECT_EQ(value(TAN80Port::kUnit), 1.0);

    // 20 characters in one step: nothing decoded, the text cleared, and the next frame reads.
    Answer(driver, Frame("08", '0', '0', "00000999") + "\x02" "41" "0");
    driver.MachEsJetzt();
    EXPECT_DOUBLE_EQ(value(TAN80Port::kSpeed), 12.3);
    EXPECT_TRUE(port.Received.empty());
    Answer(driver, Frame("08", '0', '0', "00000007"));
    driver.MachEsJetzt();
    EXPECT_EQ(value(TAN80Port::kSpeed), 7.0);
    EXPECT_EQ(value(TAN80Port::kUnit), 0.0);

    EXPECT_EQ(Received(), "");  // nothing is ever sent to the meter
    driver.SimStop();
}

TEST_F(AN80Test, RunStartDropsAPartialFrame) {
    TAN80 driver;
    OnPeer(driver);
    driver.SimStart();
    Answer(driver, "\x02" "41" "08");
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().Received.size(), 5u);
    driver.SimStop();
    driver.SimStart();
    EXPECT_TRUE(driver.Data().Received.empty());
    Answer(driver, Frame("09", '0', '0', "00000003"));
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(TAN80Port::kUnit).Value, 3.0L);
    driver.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
