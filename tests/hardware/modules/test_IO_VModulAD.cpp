// The Kolter VModul A/D, VModul A/D-USB and mini A/D drivers against a module model on the modem
// lines: command bytes, conversions, channels in turn, jumper ranges and the record.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/modules/IO_VModulAD.h"
#include "hardware/modules/VModulModel.h"

namespace nemrix::hwtest {
namespace {

// Adds two helpers to VModulTest. Converting decides which word the model returns for a channel,
// and Convert takes a started driver through one request and the read that belongs to it. The
// tests put a Bench on a port with OnCom and call Start before Convert, then compare the frames
// and line events the model recorded with the values on the driver's pins.
class VModulADTest : public VModulTest {
protected:
    // The model converts channel c (command byte c + 1) to the word the function gives.
    void Converting(std::function<uint32_t(int channel)> value) {
        // Command bytes count from 1 and channels from 0, so frame 1 becomes channel 0. The
        // function is captured by copy because the model calls it long after Converting has
        // returned.
        model.inputsFor = [value](uint32_t frame) { return value(static_cast<int>(frame) - 1); };
    }
    // One request and one read, the second step 9 ms after the first.
    template <class Driver>
    void Convert(Bench<Driver>& bench) {
        // The clock moves before the step, because a step that comes less than 9 ms after the
        // request does nothing. The first step sends the command, the second reads the word.
        clock.AdvanceMs(9);
        bench.h.Step();
        clock.AdvanceMs(9);
        bench.h.Step();
    }
};

TEST_F(VModulADTest, IdentityPortsAndPinsInEveryLanguage) {
    struct Case {
        int language;
        // A factory rather than a finished driver, so that construction happens inside the loop,
        // after SetLanguageIndex.
        std::function<std::unique_ptr<TVModulAD>()> make;
        const char* name;
        const char* praefix;
        const char* bibo;
        const char* caption;
        const char* port;
        std::size_t pins;
        const char* lastPin;
        const char* lastLabel;
    };
    auto rs232 = [] { return std::make_unique<TVModulAD>(); };
    auto usb = [] { return std::unique_ptr<TVModulAD>(new TVModulADUSB()); };
    auto mini = [] { return std::unique_ptr<TVModulAD>(new TMini_AD()); };
    // The French texts are split after \xE9 because a hex escape takes in every hex digit that
    // follows, and the next letter "e" is one. "Analogeing\xE4nge" needs no split, since "n" is
    // not a hex digit.
    const Case cases[] = {
        {0, rs232, "Kolter VModul A/D", "VM-AD", "Kolter\rVModul-A/D", "Kolter VModul A/D (RS232)",
         "Analogeing\xE4nge", 16, "Analog 15", "A15"},
        {1, rs232, "Kolter VModul A/D", "VM-AD", "Kolter\rVModul-A/D", "Kolter VModul A/D (RS232)", "Analogue inputs",
         16, "Analogue 15", "A15"},
        {2, usb, "VModul A/D-USB", "VM-AD", "Kolter\rVModul-A/D-USB", "Kolter VModul A/D-USB",
         "Entr\xE9" "es analogiques", 16, "Analogique 15", "A15"},
        {0, mini, "VModul A/D-USB -mini-", "VAD", "Kolter mini\rVModul-A/D-USB", "A/D", "Analogeingang", 1,
         "Analogeingang", "A"},
        {1, mini, "VModul A/D-USB -mini-", "VAD", "Kolter mini\rVModul-A/D-USB", "A/D", "Analogue input", 1,
         "Analogue input", "A"},
        {2, mini, "VModul A/D-USB -mini-", "VAD", "Kolter mini\rVModul-A/D-USB", "A/D", "Entr\xE9" "e analogique", 1,
         "Entr\xE9" "e analogique", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.praefix) + " language " + std::to_string(c.language));
        SetLanguageIndex(c.language);
        std::unique_ptr<TVModulAD> driver = c.make();
        EXPECT_EQ(driver->Name, c.name);
        EXPECT_EQ(driver->Praefix(), c.praefix);
        EXPECT_EQ(driver->BiboName(), c.bibo);
        EXPECT_EQ(driver->Beschriftung(), c.caption);
        EXPECT_EQ(driver->InPort().Name, c.port);
        // Must be an ASSERT: back() on the next line is undefined for an empty list.
        ASSERT_EQ(driver->InPort().Pins.size(), c.pins);
        const TPin& last = *driver->InPort().Pins.back();
        EXPECT_EQ(last.Description, c.lastPin);
        EXPECT_EQ(last.Label, c.lastLabel);
        // Raw values fill 16 bits, and without a jumper choice 0..65535 spans -10..10.
        EXPECT_EQ(last.RawMax, 65535);
        EXPECT_EQ(last.RangeMin, -10.0L);
        EXPECT_EQ(last.RangeMax, 10.0L);
        EXPECT_EQ(driver->InputCount, 0);
    }
    // The language index outlives this test, so it goes back to 0 for the tests that follow.
    SetLanguageIndex(0);
}

TEST_F(VModulADTest, FirstRequestIsCommandOneAndTheReadFollowsNineMillisecondsLater) {
    Bench<TVModulAD> bench;
    OnCom(bench);
    Converting([](int channel) { return channel == 0 ? 0x1234u : 0u; });
    bench.h.Start();
    // The run start resets the module with plain sleeps: eight RTS pulses, no step.
    EXPECT_EQ(model.Count("R+"), 8);
    EXPECT_EQ(bench.probe->Steps, 0);
    // The reset pulses also contain "R+". Clearing them lets EventsFrom below find the start of
    // the command frame.
    model.events.clear();

    clock.AdvanceMs(9);
    bench.h.Step();
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0], 1u);
    EXPECT_EQ(model.frameLengths[0], 8);
    // RTS frames the command. For a bit the data line is set first, then the break line pulses
    // low, high, low as the clock. The lowest bit goes first, so command 1 is one "D+" followed by
    // seven "D-". That makes 1 + 8 * 4 + 1 = 34 events.
    std::vector<std::string> expected = {"R+"};
    for (int i = 0; i < 8; ++i) expected.insert(expected.end(), {i == 0 ? "D+" : "D-", "B-", "B+", "B-"});
    expected.push_back("R-");
    EXPECT_EQ(model.EventsFrom("R+", expected.size()), expected);
    // The request step reads nothing yet; the word is loaded by the next step that is late enough.
    EXPECT_EQ(model.loads, 0);

    // Less than 9 ms later the step does nothing.
    clock.AdvanceMs(8);
    bench.h.Step();
    EXPECT_EQ(model.loads, 0);
    clock.AdvanceMs(1);
    bench.h.Step();
    ASSERT_EQ(model.loads, 1);
    const TPin& a0 = *bench.driver().InPort().Pins[0];
    EXPECT_EQ(a0.GetRawValue(), 4660);
    // 0x1234 is 4660, and -10 + 4660 * 20 / 65535 = -8.5779.
    EXPECT_NEAR(static_cast<double>(bench.Read("A0")), -8.5779, 1e-4);
    // The channel moves on once its value has been read, so the next request is for channel 1.
    EXPECT_EQ(bench.driver().InPort().Channel, 1);
}

TEST_F(VModulADTest, ChannelsRunInTurnAndWrapToTheFirst) {
    Bench<TVModulAD> bench;
    OnCom(bench);
    Converting([](int channel) { return static_cast<uint32_t>(1000 * (channel + 1)); });
    bench.h.Start();
    // Seventeen conversions are one more than the channels, so the last must send command 1 again:
    // 16 % 16 + 1 = 1.
    for (int i = 0; i < 17; ++i) Convert(bench);
    ASSERT_EQ(model.frames.size(), 17u);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(model.frames[static_cast<std::size_t>(i)], static_cast<uint32_t>(i % 16 + 1)) << i;
    for (int n = 0; n < 16; ++n) {
        // A different value per channel shows a reading that lands on a neighbouring pin.
        EXPECT_EQ(bench.driver().InPort().Pins[static_cast<std::size_t>(n)]->GetRawValue(), 1000 * (n + 1)) << n;
    }
}

TEST_F(VModulADTest, JumperRangesScaleTheRawValue) {
    struct Case {
        int index;
        long double min;
        long double max;
    };
    // Indexes 0 to 5 are the jumper positions. 6 and -1 lie just outside them and fall back to +/-
    // 10.
    const Case cases[] = {{0, -10.0L, 10.0L}, {1, 0.0L, 10.0L}, {2, -5.0L, 5.0L}, {3, 0.0L, 5.0L},
                          {4, 0.0L, 2.5L},    {5, 0.0L, 25.0L}, {6, -10.0L, 10.0L}, {-1, -10.0L, 10.0L}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TVModulADAInPort port;
        port.SetRange(c.index);
        TPin& pin = *port.Pins[7];
        // The two ends of the raw scale must hit the range limits exactly, hence EXPECT_EQ on
        // floating point.
        pin.SetRawValue(65535);
        EXPECT_EQ(pin.GetValue(), c.max);
        pin.SetRawValue(0);
        EXPECT_EQ(pin.GetValue(), c.min);
    }
    // The texts stand in the order of the indexes above: the list position is what SetRange takes.
    EXPECT_EQ(VModulADRangeTexts(), (std::vector<std::string>{"+/- 10,0 V", "0...10,0 V", "+/-  5,0 V", "0 .. 5,0 V",
                                                              "0 .. 2,5 V", "0 .. 25 mA (Shunt)"}));
}

TEST_F(VModulADTest, UsbReadsTheInvertedLineToTheSameValuesAndResetsTwice) {
    Bench<TVModulADUSB> bench;
    OnCom(bench);
    // The model turns its data line round here, yet the pins must show the same values as over
    // RS232, so the USB driver has to invert the bits it reads.
    model.invertCts = true;
    Converting([](int channel) { return channel == 0 ? 0x1234u : 0xFFFFu; });
    bench.h.Start();
    // Two resets of eight RTS pulses, where the RS232 driver does one.
    EXPECT_EQ(model.Count("R+"), 16);
    EXPECT_EQ(model.state.baudRate, 256000u);
    EXPECT_EQ(model.state.byteSize, 7);
    EXPECT_EQ(model.state.flags, 0u);
    model.events.clear();
    Convert(bench);
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0], 1u);
    // Eight clocks for the command, sixteen for the reading; no break.
    EXPECT_EQ(model.Count("W"), 24);
    EXPECT_EQ(model.Count("B+"), 0);
    EXPECT_EQ(bench.driver().InPort().Pins[0]->GetRawValue(), 4660);
    Convert(bench);
    EXPECT_EQ(model.frames.back(), 2u);
    // 0xFFFF is the top of the raw scale and gives exactly 10.
    EXPECT_EQ(bench.Read("A1"), 10.0L);
}

// Without a device both drivers still step and fill the pin. Sixteen zero bits are raw 0, the
// lower limit of -10; the USB driver's inversion turns the same bits into 65535, the upper limit
// of 10.
TEST_F(VModulADTest, APortThatDoesNotOpenReadsZeroOnRs232AndFullScaleOnUsb) {
    {
        Bench<TVModulAD> bench;
        OnCom(bench, 5);  // no model behind COM 5
        bench.h.Start();
        Convert(bench);
        EXPECT_EQ(bench.driver().Device(), nullptr);
        EXPECT_EQ(bench.driver().InPort().Pins[0]->GetRawValue(), 0);
        EXPECT_EQ(bench.Read("A0"), -10.0L);
    }
    {
        Bench<TVModulADUSB> bench;
        OnCom(bench, 5);
        bench.h.Start();
        Convert(bench);
        EXPECT_EQ(bench.driver().InPort().Pins[0]->GetRawValue(), 65535);
        EXPECT_EQ(bench.Read("A0"), 10.0L);
    }
    EXPECT_EQ(model.opens, 0);
}

TEST_F(VModulADTest, MiniModuleAlwaysRequestsChannelOneAndFillsItsPin) {
    Bench<TMini_AD> bench;
    OnCom(bench);
    model.invertCts = true;
    int reading = 0;
    // The value grows with each conversion (100, 200, 300), so a final 300 shows that the third
    // reading replaced the earlier ones on the single pin.
    Converting([&reading](int) { return static_cast<uint32_t>(++reading * 100); });
    bench.h.Start();
    for (int i = 0; i < 3; ++i) Convert(bench);
    EXPECT_EQ(model.frames, (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(bench.driver().InPort().Pins[0]->GetRawValue(), 300);
    // With one pin the channel wraps to 0 after each read, which is why the command stays 1.
    EXPECT_EQ(bench.driver().InPort().Channel, 0);
}

TEST_F(VModulADTest, RecordKeepsTheJumperRangeAheadAndAppliesItToEveryPin) {
    TVModulAD driver;
    driver.BaseAddress = 3;
    driver.JumperRange = 3;
    // Stored pins carrying other ranges.
    for (auto& pin : driver.InPort().Pins) {
        pin->RangeMin = -1.0L;
        pin->RangeMax = 1.0L;
    }
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    ReadRecord(record, [](QIODevice*, TReader& r) { EXPECT_EQ(r.ReadInteger(), 3); });  // ahead of the driver record
    TVModulAD read;
    // The pins in the record carry -1..1, so the jumper range has to be applied after they are
    // loaded. Index 3 then gives 0..5 on each pin.
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.JumperRange, 3);
    EXPECT_EQ(read.BaseAddress, 3);
    for (const auto& pin : read.InPort().Pins) {
        EXPECT_EQ(pin->RangeMin, 0.0L);
        EXPECT_EQ(pin->RangeMax, 5.0L);
    }
}

TEST_F(VModulADTest, PropertyRowsChooseComAndJumperRange) {
    TMini_AD driver;
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_NE(FindRow(driver.ConfigPage(), "COM"), nullptr);
    EXPECT_NE(FindRow(driver.ConfigPage(), Translate("Bereich") + " [Jumper]"), nullptr);
    EXPECT_EQ(driver.ComList.size(), 100u);
    // The choices take effect in ApplyConfig, which must run before the dialog is freed. It hands
    // the board number to the port as well and scales the pin: choice 4 is 0..2.5.
    driver.SelectedBoard = 4;
    driver.RangeChoice = 4;
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.BaseAddress, 4);
    EXPECT_EQ(driver.InPort().BaseAddress, 4);
    EXPECT_EQ(driver.JumperRange, 4);
    EXPECT_EQ(driver.InPort().Pins[0]->RangeMax, 2.5L);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fresh directory keeps settings from other runs out of the file.
    TIniFile ini((dir.path() + "/HW.INI").toStdString());
    driver.WriteSettings(ini, "AD");
    EXPECT_EQ(ini.ReadString("AD", "Name", ""), "VModul A/D-USB -mini-");
    // A different driver class reads the section, and the stored address is still taken over.
    TVModulAD other;
    other.ReadSettings(ini, "AD");
    EXPECT_EQ(other.BaseAddress, 4);
}

}  // namespace
}  // namespace nemrix::hwtest
