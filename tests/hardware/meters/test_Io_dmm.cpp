// The multimeter drivers: device names to decoders, pins and their read rule, runs on a
// pseudo-terminal and on the fake HID layer, property pages and records.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <memory>
#include <vector>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "hardware/meters/Io_HID_dmm.h"
#include "hardware/meters/Io_dmm.h"
#include "hardware/meters/Mm_CodedDigit.h"
#include "hardware/meters/Mm_Metex.h"
#include "hardware/meters/Mm_Sartorius.h"
#include "hardware/meters/Mm_Segment.h"
#include "hardware/meters/Mm_TextMeters.h"
#include "hardware/meters/Mm_USBMeters.h"
#include "hardware/meters/test_MeterFixture.h"
#include "platform/Clock.h"

namespace nemrix::metertest {
namespace {

// Returns the driver's record as bytes. The writer is flushed before the array is returned, since
// bytes still held in its buffer would be missing from the record.
QByteArray Record(TIOInterface& driver) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    driver.writeToStream(&buffer, writer);
    writer.FlushBuffer();
    return data;
}

// Takes the bytes by value because QBuffer needs a non-const array to work on; the caller's record
// stays untouched and can be read again.
void Restore(TIOInterface& driver, QByteArray data) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    driver.readFromStream(&buffer, reader);
}

std::vector<std::string> Labels(const TIOPort& port) {
    std::vector<std::string> labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

// Adds a fake clock and a fake HID layer to the virtual ticks and the pseudo-terminal of
// MeterTest, so waits and USB traffic can be checked without hardware.
class MeterDriverTest : public MeterTest {
protected:
    MeterDriverTest() : clockScope_(clock), hidScope_(hid) { BuildTranslationTable(); }
    platform::FakeClock clock;
    platform::FakeHid hid;

private:
    // The scopes are declared after the clock and the HID layer they refer to. Members are built
    // in declaration order and destroyed in reverse, so the fakes outlive their scopes; moving
    // these lines up would break that.
    platform::ScopedClock clockScope_;
    platform::ScopedHid hidScope_;
};

TEST_F(MeterDriverTest, DeviceNamesChooseTheDecoder) {
    TDMMInterface driver;
    EXPECT_EQ(driver.DeviceNames.size(), 50u);
    EXPECT_EQ(driver.Name, "M 3610 D");
    const struct {
        std::string name;
        int type;
        std::function<bool(TSerialMultimeter*)> is;
    } cases[] = {
        {"VC 830", 31, [](TSerialMultimeter* m) { return dynamic_cast<TVC850*>(m) != nullptr; }},
        {"UT60E", 14, [](TSerialMultimeter* m) { return dynamic_cast<TVC8x0*>(m) != nullptr; }},
        {"MAS-345", 11, [](TSerialMultimeter* m) { return dynamic_cast<TME32*>(m) != nullptr; }},
        {"VC 350 (neu)", 8, [](TSerialMultimeter* m) { return dynamic_cast<TVC350*>(m) != nullptr; }},
        {"Benning MM10", 26, [](TSerialMultimeter* m) { return dynamic_cast<TBenningMM10*>(m) != nullptr; }},
        {"XYZ", 0, [](TSerialMultimeter* m) { return dynamic_cast<TMetex*>(m) != nullptr; }},
    };
    // One driver runs through all cases, so each SelectType replaces the decoder of the case
    // before. The port must follow every time, or it would go on reading from the old decoder. The
    // unknown name "XYZ" falls back to type 0.
    for (const auto& c : cases) {
        EXPECT_EQ(driver.DeviceType(c.name), c.type) << c.name;
        driver.SelectType(driver.DeviceType(c.name));
        EXPECT_TRUE(c.is(driver.Meter.get())) << c.name;
        EXPECT_EQ(driver.ChannelPort().Meter, driver.Meter.get());
    }
    EXPECT_TRUE(dynamic_cast<TSartoriusWaage*>(driver.CreateMeter(12).get()) != nullptr);
    // Type 35 gives the plain base class, so the result is still an object and not null.
    const std::unique_ptr<TSerialMultimeter> plain = driver.CreateMeter(35);
    EXPECT_EQ(plain->ClassName(), "TSerialMultimeter");

    THID_DMM usb;
    EXPECT_EQ(usb.DeviceNames.size(), 13u);
    EXPECT_EQ(usb.DeviceType("VC1008"), 3);
    EXPECT_EQ(usb.DeviceType("UNI-T UT61E"), 9);
    EXPECT_EQ(usb.DeviceType("unknown"), 0);
    EXPECT_TRUE(dynamic_cast<TVC1008*>(usb.CreateMeter(3).get()) != nullptr);
    EXPECT_TRUE(dynamic_cast<TUT61EUSB*>(usb.CreateMeter(9).get()) != nullptr);
    // No type was selected on this driver, so this is the decoder it was constructed with.
    EXPECT_TRUE(dynamic_cast<TMetexHID*>(usb.Meter.get()) != nullptr);

    // The sorted names of the device row.
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_EQ(driver.SortedNames.front(), "Benning MM10");
    driver.FreeConfigDialog();
}

TEST_F(MeterDriverTest, PinsFollowTheDecoderAndTheErrorRule) {
    TDMMInterface driver;
    EXPECT_EQ(Labels(driver.ChannelPort()), (std::vector<std::string>{"K1", "OL", "ERR"}));
    EXPECT_EQ(driver.ChannelPort().Pins[1]->Description, "Overrange");
    EXPECT_EQ(driver.ChannelPort().Pins[2]->Description, "Error");
    EXPECT_EQ(driver.InputCount, 0);
    EXPECT_EQ(driver.OutputCount(), 3);
    driver.SelectType(1);
    EXPECT_EQ(Labels(driver.ChannelPort()), (std::vector<std::string>{"K1", "K2", "K3", "K4", "OL", "ERR"}));
    // Back to type 0, because the checks below use fixed pin numbers: index 2 is ERR behind K1 and
    // OL, but would be K3 with the four-channel decoder.
    driver.SelectType(0);

    TDMMStringInterface text;
    EXPECT_EQ(Labels(text.ChannelPort()), (std::vector<std::string>{"K1", "OL", "ERR", "$D"}));
    EXPECT_EQ(text.ChannelPort().Pins[3]->Description, "$Data");

    // The cast gives both list entries the same pointer type, which the braced list needs for its
    // element type to be deduced.
    for (TDMMInterface* d : {&driver, static_cast<TDMMInterface*>(&text)}) {
        TSerialMultimeter& meter = *d->Meter;
        TDMMInPort& port = d->ChannelPort();
        EXPECT_EQ(port.GetOutputValue(2), 5.0L) << "no data seen";
        // DecodeOnce hands the frame straight to the decoder and bypasses the receive path, so the
        // flag is set by hand; without it the error pin would stay at 5.0.
        meter.SetDataSeen(true);
        DecodeOnce(meter, "DC-012.34  mV\r");
        // Channels are in base units while the text keeps its prefix: -12.34 mV is read as
        // -0.01234 V.
        EXPECT_NEAR(static_cast<double>(port.GetOutputValue(0)), -0.01234, 1e-15);
        EXPECT_EQ(port.GetOutputValue(2), 0.0L);
        // Only the text driver has a pin 3; the plain port answers the same index with an empty
        // string.
        EXPECT_EQ(port.getStringInput(3), dynamic_cast<TDMMStringPort*>(&port) ? "DC-012.34  mV\r" : "");
        DecodeOnce(meter, "DC  O.L    mV\r");
        // An over-range frame raises OL and ERR together, while channel 1 keeps the number of the
        // frame before it.
        EXPECT_EQ(port.GetOutputValue(1), 5.0L);
        EXPECT_EQ(port.GetOutputValue(2), 5.0L) << "O.L in the display text";
        EXPECT_NEAR(static_cast<double>(port.GetOutputValue(0)), -0.01234, 1e-15) << "channels as decoded";
        if (dynamic_cast<TDMMStringPort*>(&port)) { EXPECT_EQ(port.getStringInput(3), "Error"); }
        // An index behind the last pin reads 0.0 instead of failing.
        EXPECT_EQ(port.GetOutputValue(7), 0.0L);
    }
}

TEST_F(MeterDriverTest, SerialRunOpensTheDecodersOwnPort) {
    test::MapComPort(kCom, peer.Path());
    TDMMInterface driver;
    driver.SetComPort(kCom);
    // Setting the number and updating the ports must not open anything yet; the port belongs to
    // the run and is opened by SimStart and closed by SimStop.
    driver.UpdatePorts();
    EXPECT_FALSE(driver.Meter->Comm().IsOpen()) << "closed between runs";
    driver.SimStart();
    EXPECT_TRUE(driver.Meter->Comm().IsOpen());
    EXPECT_FALSE(driver.Comm()->IsOpen()) << "the shared port object stays closed";
    EXPECT_TRUE(driver.Meter->WatchdogTimer().Enabled());
    EXPECT_EQ(peer.ReceiveAll(), "DD");
    // A run-time edit offers no device row.
    driver.EditedWhileRunning = true;
    driver.CreateConfigDialog();
    driver.getKonfigData();
    const std::string device = Translate("Ger\xE4t");
    bool deviceRow = false;
    // Goes through every row and compares captions, so the device row would be found wherever it
    // stood on the page.
    for (TProp* row : driver.ConfigPage().Rows()) deviceRow |= row->Caption() == device;
    EXPECT_FALSE(deviceRow);
    EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "DMM (COM)");
    EXPECT_FALSE(driver.PropertyDialog->PinBtnVisible);
    driver.FreeConfigDialog();
    driver.EditedWhileRunning = false;
    driver.SimStop();
    EXPECT_FALSE(driver.Meter->Comm().IsOpen());
    EXPECT_FALSE(driver.Meter->WatchdogTimer().Enabled());

    // A COM port that does not open: error pin 5.0, channels 0.0 after two watchdog intervals.
    TDMMInterface silent;
    silent.SetComPort(77);  // no device
    silent.SimStart();
    EXPECT_FALSE(silent.Meter->Comm().IsOpen());
    // Marks data as seen and decodes a value first, so that the error and the zero below can only
    // come from the watchdog and not from an untouched meter.
    silent.Meter->SetDataSeen(true);
    DecodeOnce(*silent.Meter, "DC-012.34  mV\r");
    // Each call by hand stands for one interval. The first raises ERR while the second also clears
    // the channel, which held -0.01234 until then.
    silent.Meter->Watchdog();
    EXPECT_EQ(silent.ChannelPort().GetOutputValue(1 + 1), 5.0L);
    silent.Meter->Watchdog();
    EXPECT_EQ(silent.ChannelPort().GetOutputValue(0), 0.0L);
    silent.SimStop();
}

TEST_F(MeterDriverTest, SerialRecordTheNameWins) {
    // Both serial multimeters, the one with the text pin too: a reopened project keeps the meter
    // the user chose, whatever type number the record holds.
    const std::vector<std::function<std::unique_ptr<TDMMInterface>()>> drivers = {
        [] { return std::make_unique<TDMMInterface>(); },
        [] { return std::make_unique<TDMMStringInterface>(); },
    };
    for (const auto& make : drivers) {
        const std::unique_ptr<TDMMInterface> driver = make();
        SCOPED_TRACE(driver->ClassName());
        driver->Name = "VC 630";
        // Contradicts the name on purpose: 21 is the number the VC 9x0 tests use, while "VC 630"
        // belongs to 7. After reading, the type must be 7, with the decoder to match.
        driver->Type = 21;
        driver->SetComPort(5);
        const QByteArray data = Record(*driver);
        const std::unique_ptr<TDMMInterface> reopened = make();
        Restore(*reopened, data);
        EXPECT_EQ(reopened->Name, "VC 630");
        EXPECT_EQ(reopened->Type, 7);
        EXPECT_TRUE(dynamic_cast<TVC6x0*>(reopened->Meter.get()) != nullptr);
        EXPECT_EQ(reopened->ComNumber(), 5);
        // Labels are compared for the plain driver only, since the text driver has its additional
        // $D pin. This decoder has no OL pin, so ERR directly follows K1.
        if (driver->ClassName() == "TDMMInterface") {
            EXPECT_EQ(Labels(reopened->ChannelPort()), (std::vector<std::string>{"K1", "ERR"}));
        }
    }
}

TEST_F(MeterDriverTest, BalanceOnAPseudoTerminal) {
    test::MapComPort(kCom, peer.Path());
    TDMMInterface driver;
    // Here the balance is reached through the general multimeter driver by its type number, and
    // must bring its own pins and line settings with it.
    driver.SelectType(12);
    auto* balance = dynamic_cast<TSartoriusWaage*>(driver.Meter.get());
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(Labels(driver.ChannelPort()), (std::vector<std::string>{"Z", "RDY", "ERR"}));
    EXPECT_EQ(driver.ChannelPort().Pins[0]->Description, "Wert");
    EXPECT_EQ(balance->Comm().BaudRate(), TBaudRate::___1200);
    EXPECT_EQ(balance->Comm().Databits(), TDataBits::_7);
    EXPECT_EQ(balance->Comm().Parity(), TParity::Odd);
    EXPECT_EQ(balance->Comm().Stopbits(), TStopBits::_1);
    driver.SetComPort(kCom);
    driver.SimStart();
    // The start sends the four-byte request ESC P CR LF twice.
    EXPECT_EQ(peer.ReceiveAll(), "\x1B" "P\r\n\x1B" "P\r\n");
    const struct {
        std::string block;
        double value, ready;
    } cases[] = {
        {"-   12.345 g \r\n", -12.345, 5.0},
        {"+    1.500   \r\n", 1.5, 0.0},
    };
    // The two blocks differ in the unit: with "g" the second channel is 5.0, with blanks it is
    // 0.0, and the weight is decoded either way.
    for (const auto& c : cases) {
        const TMeterReading reading = DecodeOnce(*balance, c.block);
        EXPECT_NEAR(reading.Values[0], c.value, 1e-12) << c.block;
        EXPECT_EQ(reading.Values[1], c.ready) << c.block;
        EXPECT_EQ(reading.DisplayText, "");
    }
    // The error pin has to be at 0.0 first, so that the 5.0 after the two watchdog calls is shown
    // to come from the silence.
    balance->SetDataSeen(true);
    EXPECT_EQ(driver.ChannelPort().GetOutputValue(2), 0.0L);
    balance->Watchdog();
    balance->Watchdog();
    EXPECT_EQ(driver.ChannelPort().GetOutputValue(2), 5.0L) << "a silent balance";
    driver.SimStop();
}

TEST_F(MeterDriverTest, UsbRunConfiguresFlushesAndPolls) {
    hid.AddDevice({"/dev/hidraw0", "Bridge", 0x1A86, 0xE008, "USB", true, false});
    THID_DMM driver;
    driver.Name = "VC920 (@USB via Voltcraft 121598)";
    driver.SelectType(1);
    // The ids and the instance number are set directly, in place of a choice on the property page.
    // They must be there before SimPrepare and SimStart, which look for the device.
    driver.ChosenDevice.VendorId = 0x1A86;
    driver.ChosenDevice.ProductId = 0xE008;
    driver.SetInstanceNumber(1);
    driver.SimPrepare();
    const int64_t before = clock.PerformanceCounter();
    driver.SimStart();
    // The counter belongs to the fake clock and counts nanoseconds here: 200,000,000 of them are
    // 200 ms, and no real time has to pass.
    EXPECT_EQ(clock.PerformanceCounter() - before, 200'000'000) << "the 200 ms wait";
    EXPECT_EQ(hid.TrafficOf("/dev/hidraw0").features.front(), (std::vector<uint8_t>{0, 0x18, 0x09, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(hid.TrafficOf("/dev/hidraw0").flushes, 1);
    EXPECT_TRUE(driver.Meter->PollTimer().Enabled());
    EXPECT_NE(driver.Meter->DeviceHandle, platform::kNoHidHandle);
    EXPECT_EQ(driver.ChannelPort().GetOutputValue(1), 5.0L) << "not valid yet";
    driver.SimStop();
    EXPECT_FALSE(driver.Meter->PollTimer().Enabled());
    // The stop must close the handle as well as forget it: this line checks the driver's side, the
    // next one the HID layer's.
    EXPECT_EQ(driver.Meter->DeviceHandle, platform::kNoHidHandle);
    EXPECT_EQ(hid.OpenCountAll(), 0);
}

TEST_F(MeterDriverTest, UsbRecordFindsTheSecondOfTwoBridges) {
    hid.AddDevice({"/dev/hidraw0", "Bridge", 0x1A86, 0xE008, "USB", true, false});
    hid.AddDevice({"/dev/hidraw1", "Bridge", 0x1A86, 0xE008, "USB", true, false});
    THID_DMM driver;
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "DMM (USB)");
    // Two bridges give three entries, so entry 0 stands for neither of them, and index 2 is the
    // second bridge with instance number 2.
    ASSERT_EQ(driver.PresentDevices.size(), 3u);
    driver.DriverIndex = 2;  // the second bridge in the driver row
    // An index into the sorted names, not a type number: 12 is the last of the 13 entries, "UNI-T
    // UT61E", whose type is 9.
    driver.SelectedIndex = 12;
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 2);
    EXPECT_EQ(driver.Name, "UNI-T UT61E");

    const QByteArray data = Record(driver);
    // The record ends with the low byte first in each id: 0x1A86 is stored as 86 1A and 0xE008 as
    // 08 E0. The explicit length 4 fixes how many bytes are compared.
    EXPECT_EQ(data.right(4), QByteArray("\x86\x1A\x08\xE0", 4)) << "vendor and product id as raw 2-byte values";
    THID_DMM reopened;
    Restore(reopened, data);
    EXPECT_EQ(reopened.ChosenDevice.InstanceNumber, 2);
    EXPECT_TRUE(dynamic_cast<TUT61EUSB*>(reopened.Meter.get()) != nullptr);
    reopened.SimPrepare();
    reopened.SimStart();
    // Both bridges share vendor and product id, so only the stored instance number can lead to
    // hidraw1; a search by ids alone would stop at hidraw0.
    EXPECT_EQ(hid.PathOf(reopened.DeviceHandle()), "/dev/hidraw1");
    reopened.SimStop();
}

}  // namespace
}  // namespace nemrix::metertest
