// The HYGROSENS humidity/temperature sensor: its lines decoded, its pins in each language and a
// reading on a pseudo-terminal.
#include <gtest/gtest.h>

#include "hardware/modules/IO_HT_Feuchte.h"
#include "hardware/modules/test_SensorLineCases.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// Fields are the line, whether it is taken, the pin and the value. The four hex digits are a
// signed word: 0898 = 2200 gives 22.0 on channel 1 (divided by 100), 2710 = 10000 gives 50.0 on
// channel 2 (divided by 200). FF38 is -200, so -2.0 and -1.0. Missing digits do not shift the
// others: "V0227" is 0x27 = 39. Leading blanks are skipped.
TEST(FeuchteLines, ChannelsOneAndTwo) {
    CheckSensorLines(DecodeFeuchteLine, {
        {"V010898", true, 0, 22.0L},   {"V022710", true, 1, 50.0L},   {"   V022710", true, 1, 50.0L},
        {"V01FF38", true, 0, -2.0L},   {"V02FF38", true, 1, -1.0L},   {"V032710", false, 0, 0.0L},
        {"V002710", false, 0, 0.0L},   {"I022710", false, 0, 0.0L},   {"", false, 0, 0.0L},
        {"    ", false, 0, 0.0L},      {"V01", true, 0, 0.0L},        {"V0227", true, 1, 39.0L / 200.0L},
    });
}

using HTFeuchteTest = SerialModuleTest;

TEST_F(HTFeuchteTest, PinsInEachLanguageAndAReading) {
    const struct {
        int language;
        const char *port, *humidity, *label;
    } names[] = {{0, "Feuchte/Temperatursensor", "Feuchte", "F"},
                 {1, "Humidity/temperature sensor", "Humidity", "H"},
                 {2, "Capteur Humidit\xE9/temp\xE9rature", "Humidit\xE9", "H"}};
    for (const auto& n : names) {
        // Set before the driver is constructed, because the names are taken at that point.
        SetLanguageIndex(n.language);
        THT_Feuchte driver;
        EXPECT_EQ(driver.Name, "HYGROSENS");
        EXPECT_EQ(driver.Data().Name, n.port);
        ASSERT_EQ(driver.Data().PinCount(), 2);
        EXPECT_EQ(driver.Data().PinAt(1).Description, n.humidity);
        EXPECT_EQ(driver.Data().PinAt(1).Label, n.label);
        EXPECT_EQ(driver.Data().PinAt(0).RangeMin, -55.0L);
        EXPECT_EQ(driver.HelpContext, 18830);
    }
    SetLanguageIndex(0);

    THT_Feuchte driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___4800);
    // Three lines arrive at once: a temperature, a humidity with a leading blank, and a channel
    // the sensor does not have. The last one uses up a step and must leave both pins alone.
    Answer(driver, "V010898\r V022710\rV092710\r");
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(0).Value, 22.0L);
    EXPECT_EQ(driver.Data().PinAt(1).Value, 0.0L);  // one line a step
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(1).Value, 50.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(0).Value, 22.0L);
    EXPECT_EQ(driver.Data().PinAt(1).Value, 50.0L);
    driver.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
