// The HYGROSENS hand-held meters: device names to protocol types and decoders, the channel port of
// a new driver in each language, the page and the record that keeps the chosen device.
#include <gtest/gtest.h>

#include <functional>

#include "core/model/Props.h"
#include "hardware/meters/Mm_Sensors.h"
#include "hardware/meters/test_InstrumentFixture.h"
#include "hardware/modules/Io_hytec.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {
namespace {

class HygrotecTest : public InstrumentTest {
protected:
    // The base fixture is set up first; the module drivers are registered on top of it for the
    // tests below.
    void SetUp() override {
        InstrumentTest::SetUp();
        RegisterModuleDrivers();
    }
};

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

template <class Meter>
bool Is(const THygrotecInterface& driver) {
    // Checks the decoder's class and also that the channel port points to the very object the
    // driver owns. A port left with the meter of an earlier selection would hold a dangling
    // pointer.
    return dynamic_cast<Meter*>(driver.Meter.get()) != nullptr && driver.ChannelPort().Meter == driver.Meter.get();
}

TEST_F(HygrotecTest, DeviceNamesChooseTheSensorDecoder) {
    THygrotecInterface driver;
    EXPECT_EQ(driver.DeviceNames.size(), 9u);
    EXPECT_EQ(driver.DeviceNames.front(), "Hygrometer 8711");
    EXPECT_EQ(driver.DeviceNames.back(), "Thermometer 8856");
    // Several names share a type: 17 stands for the manometer, the sound level meter and the pH
    // meter. Types 16 and 18 share a decoder but differ in channels, 1 and 2. An unknown name such
    // as "XYZ" falls back to the hygrometer, type 10.
    const struct {
        std::string name;
        int type;
        std::function<bool(const THygrotecInterface&)> is;
        int channels;
    } cases[] = {
        {"Hygrometer 8711", 10, Is<THygrometer8711>, 2},   {"Anemometer 8903", 9, Is<TAnemometer8903>, 2},
        {"Thermometer 8851", 16, Is<TThermometer8851>, 1}, {"Manometer 82...", 17, Is<TManometer82xxx>, 1},
        {"Anemometer 89...", 9, Is<TAnemometer8903>, 2},   {"Hygrometer 87...", 10, Is<THygrometer8711>, 2},
        {"Schallpegel 89...", 17, Is<TManometer82xxx>, 1}, {"pH/mV-Meter 86...", 17, Is<TManometer82xxx>, 1},
        {"Thermometer 8856", 18, Is<TThermometer8851>, 2}, {"XYZ", 10, Is<THygrometer8711>, 2},
        {"", 10, Is<THygrometer8711>, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driver.DeviceType(c.name), c.type);
        // The same driver goes through the whole table, so each pass also tests that the previous
        // meter and its pins are replaced.
        driver.SelectType(driver.DeviceType(c.name));
        EXPECT_TRUE(c.is(driver));
        EXPECT_EQ(driver.ChannelPort().PinCount(), c.channels + 1);  // and the error pin
    }
}

TEST_F(HygrotecTest, ANewDriverIsTheHygrometerOnItsChannelPort) {
    const char* const portNames[] = {"Kan\xE4le", "channels", "canaux"};
    for (int language : {0, 1, 2}) {
        SetLanguageIndex(language);
        // Created after the language is set, so that the port name is built in that language.
        THygrotecInterface driver;
        EXPECT_EQ(driver.Name, "Hygrometer 8711");
        EXPECT_EQ(driver.Type, 10);
        EXPECT_TRUE(Is<THygrometer8711>(driver));
        EXPECT_EQ(driver.ChannelPort().Name, portNames[language]);
        THygrometer8711 hygrometer;
        // The expected labels come from a separate decoder object, with the error pin placed last
        // as the driver does it.
        std::vector<std::string> expected = hygrometer.ShortNames;
        expected.push_back("ERR");
        EXPECT_EQ(Labels(driver.ChannelPort()), expected);
        // Two measuring channels plus the error pin.
        EXPECT_EQ(driver.OutputCount(), 3);
        EXPECT_TRUE(driver.IsLegacy);
        EXPECT_EQ(driver.Praefix(), "HYG");
    }
    SetLanguageIndex(0);
    EXPECT_EQ(THygrotecInterface().BiboName(), "HYGROSENS\rMessger\xE4te");
}

TEST_F(HygrotecTest, TheChosenDeviceIsStoredAndRestored) {
    THygrotecInterface driver;
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "Hygrosens");
    EXPECT_NE(FindRow(driver.ConfigPage(), "Ger\xE4t"), nullptr);
    ASSERT_EQ(driver.SortedNames.size(), 9u);
    // The index counts in the sorted list shown on the page, not in DeviceNames, whose order may
    // differ.
    EXPECT_EQ(driver.SortedNames[std::size_t(driver.SelectedIndex)], "Hygrometer 8711");
    const auto chosen = std::find(driver.SortedNames.begin(), driver.SortedNames.end(), "Thermometer 8856");
    ASSERT_NE(chosen, driver.SortedNames.end());
    // Stands for the user's choice; the driver keeps its old name and type until ApplyConfig takes
    // the index over.
    driver.SelectedIndex = static_cast<int>(chosen - driver.SortedNames.begin());
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.Name, "Thermometer 8856");
    EXPECT_EQ(driver.Type, 18);
    driver.SetComPort(4);

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    THygrotecInterface reopened;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened.readFromStream(s, r); });
    // A new driver begins as "Hygrometer 8711" with type 10, so these values can only come from
    // the record.
    EXPECT_EQ(reopened.Name, "Thermometer 8856");
    EXPECT_EQ(reopened.Type, 18);
    EXPECT_TRUE(Is<TThermometer8851>(reopened));
    // Type 18 has two channels, so with the error pin the restored port has three pins, not the
    // two of type 16.
    EXPECT_EQ(reopened.ChannelPort().PinCount(), 3);
    EXPECT_EQ(reopened.ComNumber(), 4);
    // Writing the restored driver again must give the same bytes, which would also reveal a lost
    // or changed field not checked above.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { reopened.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
