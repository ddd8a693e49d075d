// The PCE handheld meter driver: one device, the PCE-910 decoder for every name (also a stored
// one), the page captioned "PCE", and a PCE-910 frame from the pseudo-terminal on the pins.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/IO_PCE_Handhelds.h"
#include "hardware/meters/Mm_Sensors.h"
#include "hardware/meters/test_InstrumentFixture.h"

namespace nemrix::hwtest {
namespace {

// Checks the driver when built, after its settings page is applied, after a record is read back,
// and in a live run. DecodesAs910 is the shared yardstick for the first three, so a name or type
// from elsewhere cannot go unnoticed. The live test depends on order: the start opens the port,
// the whole frame must be queued, the two meter handlers take it in, and a circuit step follows
// before the pins are read.
class PCETest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        RegisterBoardDrivers();
    }
};

bool DecodesAs910(const TPCEInterface& driver) {
    // The cast fails for a null meter as well as for another class. The pointer comparison catches
    // a channel port still tied to a meter other than the one the driver owns.
    return dynamic_cast<TManometer910*>(driver.Meter.get()) != nullptr && driver.ChannelPort().Meter == driver.Meter.get() &&
           driver.Type == TPCEInterface::kPCE910Type;
}

TEST_F(PCETest, OneDeviceAndThePCE910DecoderWhateverTheName) {
    const struct {
        int language;
        const char* bibo;
    } languages[] = {{0, "PCE\rMessger\xE4te"}, {1, "PCE\rmeter"}, {2, "PCE\rvum\xE8tre"}};
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        EXPECT_EQ(TPCEInterface().BiboName(), l.bibo);
    }
    SetLanguageIndex(0);
    TPCEInterface driver;
    EXPECT_TRUE(DecodesAs910(driver));
    EXPECT_EQ(driver.DeviceNames, std::vector<std::string>{"PCE-910"});
    EXPECT_EQ(driver.Name, "PCE");
    EXPECT_EQ(driver.Praefix(), "PCE");
    EXPECT_EQ(driver.Beschriftung(), "PCE");
    EXPECT_FALSE(driver.IsLegacy);
    EXPECT_EQ(driver.InputCount, 0);
    EXPECT_EQ(driver.HelpContext, TDMMInterface::kHelpContext);
    std::vector<std::string> labels;
    for (const auto& pin : driver.Channel().Pins) labels.push_back(pin->Label);
    // This must be an ASSERT, because the lines below index labels 2 and 3.
    ASSERT_EQ(labels.size(), 4u) << "two channels, the error pin and the text pin";
    EXPECT_EQ(labels[2], "ERR");
    EXPECT_EQ(labels[3], "$D");
    for (const char* name : {"PCE-910", "M 3610 D", "VC 830", ""}) EXPECT_EQ(driver.DeviceType(name), 34) << name;

    // The page: the device row lists "PCE-910" only, under the caption "PCE".
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "PCE");
    EXPECT_EQ(driver.SortedNames, std::vector<std::string>{"PCE-910"});
    ASSERT_NE(FindRow(driver.ConfigPage(), Translate("Ger\xE4t")), nullptr);
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    // Applying the page replaces the initial name "PCE" with the list's only entry.
    EXPECT_EQ(driver.Name, "PCE-910");
    EXPECT_TRUE(DecodesAs910(driver));

    // A record naming another device keeps the name and decodes as the PCE-910.
    driver.Name = "M 3610 D";
    // The wrong type is set before writing, so the check on the reopened driver holds only if this
    // 0 does not carry over.
    driver.Type = 0;
    driver.SetComPort(4);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TPCEInterface reopened;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened.readFromStream(s, r); });
    EXPECT_EQ(reopened.Name, "M 3610 D");
    EXPECT_TRUE(DecodesAs910(reopened));
    EXPECT_EQ(reopened.ComNumber(), 4);
    // One cut loses just the last byte, the other leaves three bytes. Both must throw, and the COM
    // number must still be 0, not the stored 4.
    for (int cut : {static_cast<int>(data.size()) - 1, 3}) {
        TPCEInterface cutCopy;
        EXPECT_THROW(ReadRecord(data.left(cut), [&](QIODevice* s, TReader& r) { cutCopy.readFromStream(s, r); }),
                     EReadError);
        EXPECT_EQ(cutCopy.ComNumber(), 0);
    }
}

TEST_F(PCETest, AFrameFromThePseudoTerminalReachesThePins) {
    Bench<TPCEInterface> bench([](TBTHardware& hardware) {
        auto& driver = static_cast<TPCEInterface&>(*hardware.Driver);
        driver.Name = "irgendein Name";
        driver.SetComPort(kCom);
        driver.UpdatePorts();
    });
    TPCEInterface& driver = bench.driver();
    bench.h.Start();
    TSerialMultimeter& meter = *driver.Meter;
    ASSERT_TRUE(meter.Comm().IsOpen());
    EXPECT_EQ(meter.Comm().BaudRate(), TBaudRate::___9600);
    // Unit 86 (mbar), positive, one decimal, 8 digits from character 8.
    const std::string frame = "AB 8601   12345\r";
    peer.Send(frame);
    // The pseudo-terminal delivers bytes in its own time, so all 16 must have arrived before the
    // handlers run.
    ASSERT_TRUE(Queued(meter.Comm(), static_cast<int>(frame.size())));
    meter.OnRxCount();
    meter.FrameTimer();
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(bench.Read(driver.Channel().PinAt(0).Label)), 123450.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(bench.Read(driver.Channel().PinAt(1).Label)), 1234.5, 1e-9);
    EXPECT_EQ(bench.Read("ERR"), 0.0L);
    EXPECT_EQ(driver.Channel().getStringInput(3), "1234.500 mbar");
    bench.h.Stop();
    EXPECT_FALSE(meter.Comm().IsOpen());
}

}  // namespace
}  // namespace nemrix::hwtest
