// The CompuLAB USB interface: the answer decoded into digital inputs and four 10-bit readings; then
// the driver in a running circuit against the fake interface: the device name, the exchange bytes,
// the groups of analogue readings as the modes choose them, a failed exchange, the idle driver, the
// steps skipped during the wait; its page, record and settings.
#include <gtest/gtest.h>

#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/IO_USB_CompuLab.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {
namespace {

using platform::CompulabAnswer;
using platform::CompulabInput;
using platform::FakeCompulabUsb;

// A reading is its high byte times four plus a nibble of a shared byte. Byte 4 serves readings 0
// and 1, byte 7 readings 2 and 3, low nibble first. In the third case 0x01 with the 1 of 0x31
// gives 5, 0x02 with its 3 gives 11, 0x03 with the 2 of 0x12 gives 14, and 0x04 with its 1 gives
// 17. Byte 1 holds the digital inputs, and byte 0 has no effect on the result.
TEST(CompulabAnswerDecoding, HighBytesAndSharedLowBitBytes) {
    const struct {
        CompulabAnswer answer;
        uint8_t digital;
        std::array<uint16_t, 4> readings;
    } cases[] = {
        {{0x00, 0x00, 0xFF, 0x00, 0x03, 0x00, 0x00, 0x00}, 0x00, {1023, 0, 0, 0}},
        {{0x00, 0x00, 0x00, 0x80, 0x20, 0x00, 0x00, 0x00}, 0x00, {0, 514, 0, 0}},
        {{0x55, 0xA5, 0x01, 0x02, 0x31, 0x03, 0x04, 0x12}, 0xA5, {5, 11, 14, 17}},
        // Low-bit bytes with more than two bits: the reading takes the whole nibble.
        {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFF, {1035, 1035, 1035, 1035}},
    };
    for (const auto& c : cases) {
        const TCompulabReading reading = DecodeCompulabAnswer(c.answer);
        EXPECT_EQ(reading.DigitalInputs, c.digital);
        EXPECT_EQ(reading.Readings, c.readings);
    }
}

class CompulabUsbTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        clock.SetStepPerReading(1000);
        // The hook keeps just the caption of each message. It captures the fixture, so TearDown
        // has to remove it before the messages vector goes away.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
    }
    void TearDown() override {
        SetDriverMessageHook(nullptr);
        HardwareTest::TearDown();
    }

    // The input bytes of every control call with that code.
    std::vector<CompulabInput> Controls(uint32_t code) const {
        std::vector<CompulabInput> inputs;
        for (const auto& call : usb.log) {
            if (call.kind == FakeCompulabUsb::CallKind::Control && call.code == code) inputs.push_back(call.input);
        }
        return inputs;
    }
    // The groups selected, in order.
    std::vector<int> Selections() const {
        // The group is the third byte of a select call. The two bytes before it are fixed and are
        // checked here, so each test that asks for the groups also checks them.
        std::vector<int> groups;
        for (const CompulabInput& in : Controls(platform::kCompulabSelectCode)) {
            EXPECT_EQ(in[0], 0x17);
            EXPECT_EQ(in[1], 0x34);
            groups.push_back(in[2]);
        }
        return groups;
    }

    // The fake is declared before the scope that refers to it. Members are destroyed in reverse
    // order, so the scope ends while the fake still exists.
    platform::FakeCompulabUsb usb;
    platform::ScopedCompulabUsb usbScope{usb};
    std::vector<std::string> messages;
};

TEST_F(CompulabUsbTest, ExchangesOutputsAndReadsInputsAndGroupA) {
    FakeCompulabUsb::Device& device = usb.AddDevice("\\\\.\\CompuLABusb_2");
    device.digitalInputs = 0x05;
    device.readings[0x80] = {1023, 514, 0, 77};
    Bench<TCompulab_USB> bench;
    // The device number counts from 1, as 0 means none, while the device name counts from 0.
    // Number 3 therefore opens the name ending in _2.
    bench.driver().BaseAddress = 3;
    // DO0 and DO7 are bits 0 and 7, which make the 0x81 in the second byte of each exchange.
    bench.Set("DO0", 5.0L);
    bench.Set("DO7", 5.0L);
    bench.h.Start();
    ASSERT_FALSE(usb.log.empty());
    EXPECT_EQ(usb.log[0].kind, FakeCompulabUsb::CallKind::Open);
    EXPECT_EQ(usb.log[0].device, "\\\\.\\CompuLABusb_2");
    bench.h.Step(3);

    const auto exchanges = Controls(platform::kCompulabExchangeCode);
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0], (CompulabInput{0x06, 0x81, 0x00, 0x00}));
    EXPECT_EQ(Selections(), std::vector<int>{0x80});  // both halves digital: once at run start
    EXPECT_EQ(bench.Read("A"), 5.0L);
    // Full scale is 1023 here, so 514 * 5 / 1023 = 2.5122, and the 1023 on A gives exactly 5 V.
    EXPECT_NEAR(static_cast<double>(bench.Read("B")), 2.5122, 1e-4);
    EXPECT_EQ(bench.Read("C"), 0.0L);
    // The digital byte 0x05 has bits 0 and 2 set, so DI0 and DI2 are high and the other lines low.
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("DI2"), 5.0L);
    EXPECT_EQ(bench.Read("DI7"), 0.0L);

    // DO0 is still high from before, so DO3 makes the byte 0x01 + 0x08 = 0x09. The single step is
    // enough for the new byte to reach the interface.
    bench.Set("DO7", 0.0L);
    bench.Set("DO3", 5.0L);
    bench.h.Step();
    EXPECT_EQ(device.outputs, 0x09);
    bench.h.Stop();
    EXPECT_EQ(usb.OpenCount(), 0);
    EXPECT_TRUE(messages.empty());
}

// A step reads the group selected before it and then selects the next one. With both halves
// analogue the three steps read 0x80, 0x00 and 0x40, and the last one selects 0x80 again, so three
// steps are the fewest that fill all the pins checked here.
TEST_F(CompulabUsbTest, AnalogueHalvesRotateTheGroups) {
    const struct {
        bool low, high;
        std::vector<int> selections;  // run start, then after each of three steps
        long double di0, di1, di4;    // after the three steps
    } cases[] = {
        {false, false, {0x80}, 5.0L, 5.0L, 5.0L},
        {true, false, {0x80, 0x00, 0x80, 0x00}, 0.0L, 5.0L, 5.0L},
        {false, true, {0x80, 0x40, 0x80, 0x40}, 5.0L, 5.0L, 0.0L},
        {true, true, {0x80, 0x00, 0x40, 0x80}, 0.0L, 5.0L, 0.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + std::to_string(c.high));
        // The selections are counted from the log, so calls left over from the previous case would
        // spoil the comparison.
        usb.log.clear();
        FakeCompulabUsb::Device& device = usb.AddDevice("\\\\.\\CompuLABusb_0");
        device.group = 0x80;
        // All digital inputs are high, so a line that is still digital reads 5 V. A 0 on DI0 or
        // DI4 can then come only from the analogue group of its half: reading 0 of group 0x00 or
        // of group 0x40.
        device.digitalInputs = 0xFF;
        device.readings[0x80] = {1023, 1023, 1023, 0};
        device.readings[0x00] = {0, 1023, 0, 0};
        device.readings[0x40] = {0, 0, 0, 0};
        Bench<TCompulab_USB> bench;
        bench.driver().BaseAddress = 1;
        bench.driver().LowHalfAnalog = c.low;
        bench.driver().HighHalfAnalog = c.high;
        bench.h.Start();
        bench.h.Step(3);
        EXPECT_EQ(Selections(), c.selections);
        EXPECT_EQ(bench.Read("DI0"), c.di0);
        EXPECT_EQ(bench.Read("DI1"), c.di1);
        EXPECT_EQ(bench.Read("DI4"), c.di4);
        EXPECT_EQ(bench.Read("A"), 5.0L);
        bench.h.Stop();
    }
}

// The low half is analogue, so a good exchange would move on to group 0x00. After two failed ones
// the only selection is still the one from the run start, and the first good exchange both fills
// the pins and moves the rotation on.
TEST_F(CompulabUsbTest, AFailedExchangeLeavesThePinsAndTheGroup) {
    FakeCompulabUsb::Device& device = usb.AddDevice("\\\\.\\CompuLABusb_0");
    device.digitalInputs = 0x01;
    device.readings[0x80] = {1023, 0, 0, 0};
    Bench<TCompulab_USB> bench;
    bench.driver().BaseAddress = 1;
    bench.driver().LowHalfAnalog = true;
    bench.h.Start();
    // The first answer is memory the interface never filled: it must not reach the pins.
    device.failExchanges = true;
    bench.h.Step(2);
    EXPECT_EQ(bench.Read("A"), 0.0L);
    EXPECT_EQ(bench.Read("DI0"), 0.0L);
    EXPECT_EQ(Selections(), std::vector<int>{0x80});
    device.failExchanges = false;
    bench.h.Step();
    EXPECT_EQ(bench.Read("A"), 5.0L);
    EXPECT_EQ(Selections(), (std::vector<int>{0x80, 0x00}));
    bench.h.Stop();
}

// The log counts calls of every kind. Without a number nothing is called at all. With a number
// whose device is absent there is one open attempt at the run start, and the three steps add
// neither a retry nor an exchange.
TEST_F(CompulabUsbTest, NoDeviceNumberOrNoDeviceLeavesTheDriverIdle) {
    const struct {
        int number;
        std::size_t opens;
    } cases[] = {{0, 0}, {4, 1}};  // device 4 is not there
    for (const auto& c : cases) {
        usb.log.clear();
        Bench<TCompulab_USB> bench;
        bench.driver().BaseAddress = static_cast<uint16_t>(c.number);
        bench.h.Start();
        bench.h.Step(3);
        bench.h.Stop();
        EXPECT_EQ(usb.log.size(), c.opens) << c.number;
        EXPECT_FALSE(bench.driver().Running);
    }
    EXPECT_TRUE(messages.empty());
}

// Where the maker's driver does not exist (Linux), every run start with a device chosen says so
// and the driver stays idle without trying to open anything; without a device chosen it says nothing.
TEST_F(CompulabUsbTest, WithoutTheMakersDriverEveryRunStartSaysSo) {
    usb.driverPresent = false;
    usb.AddDevice("\\\\.\\CompuLABusb_0");
    // The hook below refers to this vector. It is declared before the bench, so it still exists
    // while the bench is being taken down.
    std::vector<std::string> texts;
    SetDriverMessageHook([&](const std::string& caption, const std::string& text) {
        messages.push_back(caption);
        texts.push_back(text);
    });
    Bench<TCompulab_USB> bench;
    // Two runs with no device chosen come first and must stay silent. The same two runs with a
    // device number must then give one message each, which shows that the message is not limited
    // to the first run.
    for (int run = 0; run < 2; ++run) {
        bench.h.Start();
        bench.h.Step(2);
        bench.h.Stop();
    }
    EXPECT_TRUE(usb.log.empty());
    EXPECT_FALSE(bench.driver().Running);
    EXPECT_TRUE(messages.empty()) << "no device chosen";
    bench.driver().BaseAddress = 1;
    for (int run = 0; run < 2; ++run) {
        bench.h.Start();
        bench.h.Step(2);
        bench.h.Stop();
    }
    EXPECT_TRUE(usb.log.empty());
    EXPECT_FALSE(bench.driver().Running);
    EXPECT_EQ(messages, (std::vector<std::string>{bench.driver().Name, bench.driver().Name}));
    EXPECT_EQ(texts, (std::vector<std::string>{CompulabNoDriverText(), CompulabNoDriverText()}));
    EXPECT_NE(CompulabNoDriverText().find("Linux"), std::string::npos);
}

TEST_F(CompulabUsbTest, TheDriverSkipsTheStepsOfItsOwnWait) {
    usb.AddDevice("\\\\.\\CompuLABusb_0");
    Bench<TCompulab_USB> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    // The probe counts the circuit's steps. Its count is taken after the start, so the difference
    // covers only the two steps below and those that run inside the driver's waits.
    const int probeSteps = bench.probe->Steps;
    bench.h.Step(2);
    EXPECT_GT(bench.probe->Steps - probeSteps, 2);  // the circuit stepped inside the waits
    // The circuit made more than two steps, yet there are just two exchanges: a step that reaches
    // the driver during its own wait returns without starting another one.
    EXPECT_EQ(Controls(platform::kCompulabExchangeCode).size(), 2u);
    // Fast mode must not change this: one more step raises the number of exchanges from 2 to 3.
    SetRunFastMode(true);
    bench.h.Step();
    EXPECT_EQ(Controls(platform::kCompulabExchangeCode).size(), 3u);
    bench.h.Stop();
}

TEST_F(CompulabUsbTest, PageRecordAndSettingsKeepDeviceAndModes) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TCompulab_USB> bench;
    std::vector<std::string> devices;
    // The script plays the user while the dialog is open. It returns 1 to accept. If a row is
    // missing it returns 2, and the check on EditProperties then fails instead of a null pointer
    // being used.
    presenter.script = [&](TPropDialog& dialog) {
        TPropScrollbox& page = dialog.Page();
        auto* device = dynamic_cast<TComboProp*>(FindRow(page, "Ger\xE4t"));
        auto* low = dynamic_cast<TComboProp*>(FindRow(page, "DI0 .. DI3"));
        auto* high = dynamic_cast<TComboProp*>(FindRow(page, "DI4 .. DI7"));
        EXPECT_NE(FindRow(page, "Modus"), nullptr);
        if (device == nullptr || low == nullptr || high == nullptr) return 2;
        devices = device->ComboEditor().Items();
        EXPECT_EQ(low->ComboEditor().Items(), (std::vector<std::string>{"Digital", "Analog"}));
        // The item's index is the device number itself: item 0 is "Kein" and item 9 is "CompuLAB
        // USB #9", so the ten items cover none and the numbers 1 to 9.
        device->ComboEditor().UserSelect(9);
        high->ComboEditor().UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    ASSERT_EQ(devices.size(), 10u);
    EXPECT_EQ(devices.front(), "Kein");
    EXPECT_EQ(devices.back(), "CompuLAB USB #9");
    TCompulab_USB& driver = bench.driver();
    EXPECT_EQ(driver.DeviceNumber(), 9);
    EXPECT_FALSE(driver.LowHalfAnalog);
    EXPECT_TRUE(driver.HighHalfAnalog);

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    // Cutting off the base class's part leaves only what this driver adds, the two modes with the
    // low half first. The device number is not among these bytes, so it has to travel in the base
    // part.
    EXPECT_EQ(data.mid(base.size()), QByteArray("\x08\x09", 2));  // False, True
    TCompulab_USB copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.DeviceNumber(), 9);
    EXPECT_TRUE(copy.HighHalfAnalog);

    QTemporaryDir dir;
    TIniFile ini(dir.path() + "/hw.ini");
    driver.WriteSettings(ini, "CLAB1");
    // The number is stored as text, padded to four digits.
    EXPECT_EQ(ini.ReadString("CLAB1", "Device", ""), "0009");
    EXPECT_EQ(ini.ReadString("CLAB1", "Name", ""), "CompuLAB USB");
    // The copy holds 9 from the record, so reading 2 shows that the settings replace it. The new
    // number must reach the outputs port's BaseAddress as well.
    ini.WriteString("CLAB1", "Device", "0002");
    copy.ReadSettings(ini, "CLAB1");
    EXPECT_EQ(copy.DeviceNumber(), 2);
    EXPECT_EQ(copy.Outputs().BaseAddress, 2);
}

TEST_F(CompulabUsbTest, NamesFollowTheLanguage) {
    const struct {
        int language;
        const char* analog;
        const char* pinA;
    } cases[] = {{0, "Analogeing\xE4nge", "Analog A"},
                 {1, "Analogue inputs", "Analogue A"},
                 {2, "Entr\xE9" "es analogiques", "Analogique A"}};
    for (const auto& c : cases) {
        // The language is set before the driver is constructed, so that port and pin names are
        // created in it.
        SetLanguageIndex(c.language);
        TCompulab_USB driver;
        EXPECT_EQ(driver.Analog().Name, c.analog);
        EXPECT_EQ(driver.Analog().PinAt(0).Description, c.pinA);
        EXPECT_EQ(driver.Analog().PinAt(2).Label, "C");
        EXPECT_EQ(driver.Praefix(), "CLAB");
        EXPECT_EQ(driver.InputCount, 8);
    }
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
