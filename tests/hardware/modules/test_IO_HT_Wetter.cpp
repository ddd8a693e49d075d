// The HYGROSENS weather station: its channel lines decoded (signed, unsigned, the pressure as a
// single-precision number), its pins and a reading on a pseudo-terminal.
#include <gtest/gtest.h>

#include "hardware/modules/IO_HT_Wetter.h"
#include "hardware/modules/test_SensorLineCases.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

TEST(WetterLines, EachChannelHasItsScale) {
    CheckSensorLines(DecodeWetterLine, {
        {"V010898", true, 0, 22.0L},
        {"V01FF38", true, 0, -2.0L},
        {"V022710", true, 1, 50.0L},
        {"V02FF38", true, 1, -1.0L},
        {"V03FC18", true, 2, -10.0L},
        {"V04FF38", true, 3, 653.36L},  // unsigned
        {"V05FFFF", true, 4, 65535.0L},
        {"V08000A", true, 7, 10.0L},
        {"V0947C35000", true, 8, 100000.0L},
        {"V09447A2000", true, 8, 1000.0L},   // 1000.5: halves to even
        {"V09447A6000", true, 8, 1002.0L},   // 1001.5
        {"V09C2280000", true, 8, -42.0L},
        {"V097FC00000", false, 0, 0.0L},     // not a number
        {"V097F800000", false, 0, 0.0L},     // infinity
        {"V0A2710", false, 0, 0.0L},         // channel 10
        {"V002710", false, 0, 0.0L},
        {"I0947C35000", false, 0, 0.0L},
        {"V0227", false, 0, 0.0L},           // 6 characters
    });
}

using HTWetterTest = SerialModuleTest;

TEST_F(HTWetterTest, NineChannelsAndAReading) {
    SetLanguageIndex(2);
    THT_Wetter french;
    EXPECT_EQ(french.Name, "HYGROSENS M\xE9t\xE9o");
    EXPECT_EQ(french.BiboName(), "HYGROSENS\rM\xE9t\xE9o");
    EXPECT_EQ(french.Data().Name, "Canaux");
    SetLanguageIndex(0);

    THT_Wetter driver;
    EXPECT_EQ(driver.Name, "HYGROSENS Wetter");
    EXPECT_EQ(driver.Data().Name, "Kan\xE4le");
    std::string labels;
    for (const auto& pin : driver.Data().Pins) labels += pin->Label + " ";
    EXPECT_EQ(labels, "TA RH TD AH L1 L2 L3 L4 PA ");
    EXPECT_EQ(driver.Data().PinAt(8).RangeMax, 1000000.0L);
    EXPECT_EQ(driver.Data().PinAt(5).Description, "Light2/AUX2 [Lx]");
    EXPECT_EQ(driver.OutputCount(), 9);

    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___4800);
    Answer(driver, "I0100112233445566\rV0947C35000\rV097FC00000\r");
    for (int step = 0; step < 3; ++step) driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(8).Value, 100000.0L);  // the second pressure line is no number

    // A port with fewer pins than the channel: the channel is skipped.
    driver.Data().Pins.resize(4);
    Answer(driver, "V052710\rV042710\r");
    driver.MachEsJetzt();
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Data().PinAt(3).Value, 100.0L);
    driver.SimStop();
}

}  // namespace
}  // namespace nemrix::hwtest
