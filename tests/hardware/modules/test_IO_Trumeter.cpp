// The Trumeter panel meter: the multimeter driver preset for DPM812 and DPM822, a DPM frame on a
// pseudo-terminal decoded by the shared decoder, the page caption and the stored name.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "hardware/meters/Mm_TextMeters.h"
#include "hardware/modules/IO_Trumeter.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

using Names = std::vector<std::string>;

class TrumeterTest : public SerialModuleTest {};

// The preset fixes the protocol, so the device name does not choose it: even "VC 630", which is
// not in the list, gives type 25. Choosing the other meter on the page changes the name and leaves
// the same kind of decoder in place.
TEST_F(TrumeterTest, PresetListsBothPanelMetersOnTheDpmProtocol) {
    TTrumeter driver;
    EXPECT_EQ(driver.Name, "DPM822");
    EXPECT_EQ(driver.DeviceNames, (Names{"DPM812", "DPM822"}));
    for (const std::string& name : driver.DeviceNames) EXPECT_EQ(driver.DeviceType(name), 25) << name;
    EXPECT_EQ(driver.DeviceType("VC 630"), 25);
    EXPECT_NE(dynamic_cast<TDPM8xx*>(driver.Meter.get()), nullptr);
    EXPECT_EQ(driver.ChannelPort().Name, "Trumeter");
    EXPECT_EQ(driver.InputCount, 0);

    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "Trumeter");
    auto* device = dynamic_cast<TComboProp*>(FindRow(driver.ConfigPage(), "Ger\xE4t"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ComboEditor().Items(), (Names{"DPM812", "DPM822"}));
    device->ComboEditor().UserSelect(0);
    device->WriteBack();
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.Name, "DPM812");
    EXPECT_NE(dynamic_cast<TDPM8xx*>(driver.Meter.get()), nullptr);
}

TEST_F(TrumeterTest, AFrameOnTheLineGivesItsValue) {
    TTrumeter driver;
    OnPeer(driver);
    driver.SimStart();
    ASSERT_TRUE(driver.Meter->Comm().IsOpen());
    peer.Send("31234;000\r\n");
    // The frame is 11 bytes long: five digits, the semicolon, three digits, CR and LF. Waiting for
    // all of them keeps the Watchdog call from meeting half a frame.
    ASSERT_TRUE(test::SpinUntil([&] { return driver.Meter->Comm().InQueCount() >= 11; }, 3000));
    driver.Meter->Watchdog();
    // A pin that has not been written reads 0, so any other value shows that the frame was
    // decoded. The frame must therefore carry a value other than zero.
    EXPECT_TRUE(test::SpinUntil([&] { return driver.ChannelPort().GetOutputValue(0) != 0.0L; }, 3000));
    // The value comes from the digits 1234 with one decimal place. The leading 3 is not one of its
    // digits.
    EXPECT_NEAR(static_cast<double>(driver.ChannelPort().GetOutputValue(0)), 123.4, 1e-9);
    driver.SimStop();
}

// A new driver is called DPM822, so the other name is stored here. Finding DPM812 after reading
// shows that the record replaces the preset.
TEST_F(TrumeterTest, TheStoredNameWins) {
    TTrumeter driver;
    driver.Name = "DPM812";
    driver.SetComPort(3);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TTrumeter read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.Name, "DPM812");
    EXPECT_EQ(read.ComNumber(), 3);
    EXPECT_NE(dynamic_cast<TDPM8xx*>(read.Meter.get()), nullptr);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
