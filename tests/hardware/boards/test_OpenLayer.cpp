// The Data Translation Open Layers drivers against a stand-in Open Layers library built with the
// tests (see fakelib/FakeOldaapi32.c): two boards, subsystems of a chosen resolution and encoding,
// every call logged.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/Io_DT_OpenLayer_AD_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_CT_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DA_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DIN_Subsystem.h"
#include "hardware/boards/Io_DT_OpenLayer_DOUT_Subsystem.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class OpenLayerTest : public HardwareTest {
protected:
    // The base fixture comes first, then the drivers, the library folder and the two hooks. Both
    // hooks capture `this`, which is why TearDown has to clear them before the fixture object goes
    // away.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibrary("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        Oldaapi32Library().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        for (const char* name : {"FAKE_OLDA_LONG_NAME", "FAKE_OLDA_BITS", "FAKE_OLDA_ENCODING",
                                 "FAKE_OLDA_NO_CHANNEL_RANGE", "FAKE_OLDA_IN", "FAKE_OLDA_EVENTS"}) {
            unsetenv(name);
        }
        HardwareTest::TearDown();
    }

    // The old library is unloaded before the folder changes, so the next load has to look in the
    // new one. The variant name is appended to NEMRIX_OLDA_FAKE_DIR without a separator; the macro
    // must bring its own.
    static void UseLibrary(const std::string& variant) {
        Oldaapi32Library().Unload();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_OLDA_FAKE_DIR) + variant);
    }

    // Hands out the calls logged since the last time it was asked. Tests therefore also call it
    // with the result thrown away, to drop lines they don't care about before the step they check.
    Lines Calls() { return log_.Calls(); }

    // Plays the component's property dialog (`pinDialog` plays the range dialogs it opens); the
    // modal result.
    template <class Driver>
    int Edit(TBTHardware& hardware, const std::function<int(Driver&)>& play,
             const std::function<int(TPropDialog&)>& pinDialog = {}) {
        // The cast is unchecked: Driver must be the class the hardware component really holds.
        auto& driver = static_cast<Driver&>(*hardware.Driver);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        // The one script receives both the driver's own property dialog and any dialog opened from
        // it, and tells them apart by address. Without a `pinDialog` the others are answered with
        // 2. Tests return 1 to have their choices taken over and 2 when they only look at the
        // rows.
        presenter.script = [&](TPropDialog& dialog) {
            if (&dialog == driver.PropertyDialog.get()) return play(driver);
            return pinDialog ? pinDialog(dialog) : 2;
        };
        return hardware.EditProperties();
    }

    // A bench whose driver was set in its dialog to board 1 ("DT9812(00)"), element 2, and what
    // `more` chooses.
    template <class Driver>
    std::unique_ptr<Bench<Driver>> BenchFor(const std::function<void(Driver&)>& more = {}) {
        // The lambda goes to the Bench constructor, so the board is chosen through the dialog as
        // part of the bench's setup. Item 0 of the board list is "Kein", hence 1 for the first
        // real board.
        auto bench = std::make_unique<Bench<Driver>>([&](TBTHardware& hardware) {
            Edit<Driver>(hardware, [&](Driver& driver) {
                driver.BoardRow->UserSelect(1);
                driver.ElementRow->SetValue(2);
                if (more) more(driver);
                return 1;
            });
        });
        // Drops whatever the setup logged, so that a test's first comparison begins with the calls
        // of its own run start.
        Calls();
        return bench;
    }

    // The range dialog of a pin, played with the three texts.
    void PlayRangeDialog(TOpenLayerDevice& driver, TPin& pin, const std::string& low, const std::string& high,
                         const std::string& gain) {
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        presenter.script = [&](TPropDialog& dialog) {
            auto* range = dynamic_cast<TRangeProp*>(dialog.Page().Rows().at(0));
            auto* edit = dynamic_cast<TEditProp*>(dialog.Page().Rows().at(1));
            EXPECT_NE(range, nullptr);
            EXPECT_NE(edit, nullptr);
            // EXPECT_NE reports a null pointer but carries on, so this return keeps the lines
            // below from dereferencing it. ASSERT_NE can't be used here, because it returns
            // without a value and the lambda returns an int.
            if (!range || !edit) return 2;
            EXPECT_EQ(dialog.Caption.toStdString(), pin.Description);
            EXPECT_FALSE(dialog.PinBtnVisible);
            EXPECT_EQ(range->Caption(), "Bereich [min/max]");
            // \xE4 is the single Latin-1 byte for the umlaut. A hex escape swallows every hex
            // digit after it; it ends here because "r" is not one. A caption going on with a
            // letter from a to f would need the literal split.
            EXPECT_EQ(edit->Caption(), "Verst\xE4rkung");
            range->RangeEditor().SetLow(low);
            range->RangeEditor().SetHigh(high);
            edit->EditEditor().SetText(QString::fromStdString(gain));
            return 1;
        };
        driver.ShowRangeDialog(pin);
    }

    Lines messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== model

TEST_F(OpenLayerTest, IdentityOfEveryDriverAndItsPins) {
    // One expected row per driver class. `label` to `kind` describe the first pin, except that
    // `last` is the label of the final pin and `pins` the pin count.
    struct Identity {
        std::unique_ptr<TOpenLayerDevice> driver;
        const char *praefix, *bibo, *caption, *port, *label, *description, *last;
        int pins;
        long double min, max;
        bool editable;
        int direction, kind;
    };
    // Rows are pushed one at a time because an initializer list would have to copy them, and a row
    // owning a unique_ptr can't be copied.
    std::vector<Identity> table;
    table.push_back({std::make_unique<TOpenLayerDevice>(), "DTOL-", "Data Translation\rOpen Layers", "DT", "", "DO0",
                     "Ausgang 0", "DO7", 8, 0, 5, false, 0, 0});
    table.push_back({std::make_unique<TOpenLayer_AD>(), "DTAD-", "Open Layers\rAnalog IN", "A/D", "A/D Subsystem",
                     "AI0", "Analog IN 0", "AI7", 8, -10, 10, true, 0, 0});
    table.push_back({std::make_unique<TOpenLayer_DA>(), "DTDA-", "Open Layers\rAnalog OUT", "D/A", "D/A Subsystem",
                     "AO0", "Analog OUT 0", "AO1", 2, -10, 10, true, 1, 0});
    table.push_back({std::make_unique<TOpenLayer_DOUT>(), "DTDO-", "Open Layers\rDigital OUT", "DOUT",
                     "Digital OUT Subsystem", "DO0", "Digital OUT 0", "DO7", 8, 0, 5, false, 1, 1});
    table.push_back({std::make_unique<TOpenLayer_DIN>(), "DTDI-", "Open Layers\rDigital IN", "DIN",
                     "Digital IN Subsystem", "DI0", "Digital IN 0", "DI7", 8, 0, 5, false, 0, 1});
    table.push_back({std::make_unique<TOpenLayer_CT>(), "DTCT-", "Open Layers\rCounter/Timer", "CNT",
                     "Counter/Timer Subsystem", "FRQ", "Output frequency [Hz]", "CNT", 3, 0, 1e12L, false, 1, 0});
    for (const Identity& row : table) {
        SCOPED_TRACE(row.praefix);
        TOpenLayerDevice& driver = *row.driver;
        EXPECT_EQ(driver.Name, "Data Translation Open Layers");
        EXPECT_EQ(driver.HelpContext, 35500);
        EXPECT_EQ(driver.Praefix(), row.praefix);
        EXPECT_EQ(driver.BiboName(), row.bibo);
        EXPECT_EQ(driver.Beschriftung(), row.caption);
        // The base driver's row leaves the port name empty, which skips this check for it.
        if (*row.port) { EXPECT_EQ(driver.Port().Name, row.port); }
        ASSERT_EQ(driver.Port().PinCount(), row.pins);
        const TPin& pin = *driver.Port().Pins[0];
        EXPECT_EQ(pin.Label, row.label);
        EXPECT_EQ(pin.Description, row.description);
        EXPECT_EQ(pin.RangeMin, row.min);
        EXPECT_EQ(pin.RangeMax, row.max);
        EXPECT_EQ(pin.RangeEditable, row.editable);
        EXPECT_EQ(pin.Direction, row.direction);
        EXPECT_EQ(pin.DirectionSelectable, row.kind);
        EXPECT_EQ(driver.Port().Pins.back()->Label, row.last);
    }
    // The table checks only the first pin closely, which is not enough for the counter/timer: its
    // port mixes directions. FRQ has direction 1 while the Count pin has direction 0, and the PW
    // pin ends at 100.
    TOpenLayer_CT ct;
    EXPECT_EQ(ct.Port().Pins[1]->Label, "PW");
    EXPECT_EQ(ct.Port().Pins[1]->RangeMax, 100.0L);
    EXPECT_EQ(ct.Port().Pins[2]->Description, "Count");
    EXPECT_EQ(ct.Port().Pins[2]->Direction, 0);
    EXPECT_EQ(ct.InputCount, 2);
}

// Goes from the default 8 channels to 4 and then to 6. Pins 4 to 7 are dropped first, then 4 and 5
// are created anew with the default range, while pins 0 to 3 are the old ones.
TEST_F(OpenLayerTest, ChannelCountRemovesFromTheEndAndAddsFromTheTemplate) {
    auto bench = std::make_unique<Bench<TOpenLayer_AD>>();
    TBTHardware& hardware = *bench->hardware;
    TOpenLayer_AD& driver = bench->driver();
    // Marks pin 2 with a minimum that differs from the default -10, so the last check can tell a
    // kept pin from a recreated one.
    driver.Port().Pins[2]->RangeMin = -1.0L;
    for (int count : {4, 6}) {
        Edit<TOpenLayer_AD>(hardware, [&](TOpenLayer_AD& d) {
            EXPECT_EQ(d.ChannelRow->MinValue(), 1);
            EXPECT_EQ(d.ChannelRow->MaxValue(), 32);
            d.ChannelRow->SetValue(count);
            return 1;
        });
        ASSERT_EQ(driver.Port().PinCount(), count);
        // The component's outputs have to follow the port's pin count after the dialog closes,
        // both when shrinking and when growing.
        EXPECT_EQ(hardware.Outputs.size(), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(driver.Port().Pins[4]->Label, "AI4");
    EXPECT_EQ(driver.Port().Pins[5]->Description, "Analog IN 5");
    EXPECT_EQ(driver.Port().Pins[5]->RangeMin, -10.0L);
    EXPECT_TRUE(driver.Port().Pins[5]->RangeEditable);
    // The pins that stayed keep their settings.
    EXPECT_EQ(driver.Port().Pins[2]->RangeMin, -1.0L);
}

// ===================================================================================== dialog

TEST_F(OpenLayerTest, DialogListsTheBoardsAndTakesBoardAndElement) {
    // Must be set before the dialog opens, since the board list is taken from the library then. It
    // adds a third board whose name is 255 characters long, and the list has to show it uncut.
    setenv("FAKE_OLDA_LONG_NAME", "1", 1);
    Bench<TOpenLayer_DIN> bench;
    // Filled inside the dialog script and checked after it, where ASSERT_EQ is allowed and can
    // guard the indexing of `boards`.
    Lines boards, rows;
    Edit<TOpenLayer_DIN>(*bench.hardware, [&](TOpenLayer_DIN& driver) {
        boards = driver.BoardRow->Items();
        for (TProp* row : driver.PropertyDialog->Page().Rows()) rows.push_back(row->Caption());
        EXPECT_EQ(driver.BoardRow->ComboWidth(), 130);
        EXPECT_EQ(driver.PortRow->Items().back(), "Port F");
        EXPECT_EQ(driver.ChannelRow->MaxValue(), 16);
        driver.BoardRow->UserSelect(2);
        driver.ElementRow->SetValue(3);
        driver.PortRow->UserSelect(1);
        driver.ChannelRow->SetValue(4);
        return 1;
    });
    ASSERT_EQ(boards.size(), 4u);
    EXPECT_EQ(boards[0], "Kein");
    EXPECT_EQ(boards[1], "DT9812(00)");
    EXPECT_EQ(boards[2], "DT3010(00)");
    EXPECT_EQ(boards[3], std::string(255, 'N'));
    EXPECT_EQ(rows, (Lines{"Ger\xE4t", "Digital IN Subsystem", "Subsystem #", "Port", "Kan\xE4le",
                           "Zur Laufzeit einstellbar"}));
    TOpenLayer_DIN& driver = bench.driver();
    // BaseAddress holds the index in the board list, where 0 means "Kein", so choosing item 2
    // gives 2. The board's name is stored beside it.
    EXPECT_EQ(driver.BaseAddress, 2);
    EXPECT_EQ(driver.BoardName, "DT3010(00)");
    EXPECT_EQ(driver.ElementNumber, 3);
    EXPECT_EQ(driver.PortChoice, 1);
    EXPECT_EQ(driver.Port().PinCount(), 4);
    EXPECT_TRUE(messages.empty());

    // The counter/timer's rows.
    Bench<TOpenLayer_CT> ct;
    rows.clear();
    Edit<TOpenLayer_CT>(*ct.hardware, [&](TOpenLayer_CT& d) {
        for (TProp* row : d.PropertyDialog->Page().Rows()) rows.push_back(row->Caption());
        EXPECT_EQ(d.SettingRows[1]->Items().size(), 18u);
        EXPECT_EQ(d.SettingRows[1]->Items().back(), "Extra 16");
        EXPECT_EQ(d.SettingRows[0]->ComboWidth(), 180);
        return 2;
    });
    // The seven rows from "Mode" to "Stop Edge" are SettingRows[0] to [6], in this order. Code
    // that selects a setting by index, as the counter/timer run test does, depends on it.
    EXPECT_EQ(rows, (Lines{"Ger\xE4t", "Counter/Timer Subsystem", "Subsystem #", "Mode", "Clock Source", "Gate Type",
                           "Cascade", "Pulse Type", "Edge-to-edge measurement", "Start Edge", "Stop Edge",
                           "Zur Laufzeit einstellbar"}));
}

TEST_F(OpenLayerTest, RangeDialogSetsRangeAndGainOrFallsBack) {
    TOpenLayer_AD driver;
    TPin& pin = *driver.Port().Pins[1];
    struct Case {
        const char *low, *high, *gain;
        long double min, max, factor;
    };
    // All cases run on the same pin, so the second starts from -5, 5 and gain 2 and shows that one
    // unreadable text replaces all three values with 0, 5 and 1 instead of keeping the old ones.
    // An unreadable gain does the same even with a good range. The last case shows that a decimal
    // comma reads like a point and that a gain of 0 is taken as entered.
    for (const Case& c : {Case{"-5", "5", "2", -5, 5, 2}, Case{"a", "5", "2", 0, 5, 1}, Case{"-5", "5", "x", 0, 5, 1},
                          Case{"-2,5", "2.5", "0", -2.5L, 2.5L, 0}}) {
        SCOPED_TRACE(c.low);
        PlayRangeDialog(driver, pin, c.low, c.high, c.gain);
        EXPECT_EQ(pin.RangeMin, c.min);
        EXPECT_EQ(pin.RangeMax, c.max);
        EXPECT_EQ(pin.Factor, c.factor);
    }
}

// ===================================================================================== analog

TEST_F(OpenLayerTest, AnalogInputStartSequenceAndValues) {
    // Mode item 1 lands in Option1 of the pins and comes out as channel type 101 in the start
    // sequence; item 0 gives 100.
    auto bench = BenchFor<TOpenLayer_AD>([](TOpenLayer_AD& d) {
        d.ChannelRow->SetValue(2);
        d.ModeRow->UserSelect(1);
    });
    TOpenLayer_AD& driver = bench->driver();
    EXPECT_EQ(driver.Port().Pins[0]->Option1, 1);
    // The list holds one raw count per channel. The default encoding here is two's complement with
    // 12 bits: 0x800 with its sign bit flipped is 0, the bottom of the range at -10, and 0x7FF
    // becomes 0xFFF, the top at 10.
    setenv("FAKE_OLDA_IN", "0x800,0x7FF", 1);
    bench->h.Start();
    const std::string h = "0x1002";
    // The order matters. Resolution and encoding are asked after the first olDaConfig, and a range
    // is read back only after the olDaConfig that follows setting it. The channel type is set once
    // for the subsystem, before the ranges of the channels. Ranges are passed with the maximum
    // first.
    Lines expected = {"olDaInitialize(DT9812(00))", "olDaGetDASS(0x11,0,2)", "olDaSetDataFlow(" + h + ",801)",
                      "olDaConfig(" + h + ")", "olDaGetResolution(" + h + ")", "olDaGetEncoding(" + h + ")",
                      "olDaSetRange(" + h + ",10,-10)", "olDaConfig(" + h + ")", "olDaGetRange(" + h + ")",
                      "olDaSetChannelType(" + h + ",101)", "olDaGetChannelType(" + h + ")"};
    for (int c = 0; c < 2; ++c) {
        const std::string ch = std::to_string(c);
        expected.push_back("olDaSetChannelRange(" + h + "," + ch + ",10,-10)");
        expected.push_back("olDaConfig(" + h + ")");
        expected.push_back("olDaGetChannelRange(" + h + "," + ch + ")");
    }
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(driver.Port().Pins[0]->RawMax, 0xFFF);

    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaGetSingleValue(0x1002,0,1)", "olDaGetSingleValue(0x1002,1,1)"}));
    EXPECT_EQ(bench->Read("AI0"), -10.0L);
    EXPECT_EQ(bench->Read("AI1"), 10.0L);
    bench->h.Stop();
    // The subsystem is released before its board is terminated, and both handles go back to 0.
    EXPECT_EQ(Calls(), (Lines{"olDaReleaseDASS(0x1002)", "olDaTerminate(0x11)"}));
    EXPECT_EQ(driver.DeviceHandle, 0u);
    EXPECT_EQ(driver.SubsystemHandle, 0u);

    // Gain 2 halves what the pin shows; straight binary reads 0 as the minimum.
    driver.Port().Pins[1]->Factor = 2.0L;
    // Can be changed between two runs because every run start asks the library for the encoding
    // again.
    setenv("FAKE_OLDA_ENCODING", "200", 1);
    setenv("FAKE_OLDA_IN", "0,0xFFF", 1);
    bench->h.Start();
    Calls();
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaGetSingleValue(0x1002,0,1)", "olDaGetSingleValue(0x1002,1,2)"}));
    EXPECT_EQ(bench->Read("AI0"), -10.0L);
    EXPECT_EQ(bench->Read("AI1"), 5.0L);
    bench->h.Stop();
}

TEST_F(OpenLayerTest, AFailingChannelRangeFallsBackToTheSubsystemRange) {
    auto bench = BenchFor<TOpenLayer_AD>([](TOpenLayer_AD& d) { d.ChannelRow->SetValue(2); });
    TOpenLayer_AD& driver = bench->driver();
    // Gives the second pin a range unlike the first one's, so that falling back to the subsystem's
    // -10 to 10 shows as a change.
    driver.Port().Pins[1]->RangeMin = 0.0L;
    driver.Port().Pins[1]->RangeMax = 5.0L;
    setenv("FAKE_OLDA_NO_CHANNEL_RANGE", "1", 1);
    bench->h.Start();
    const Lines calls = Calls();
    ASSERT_GE(calls.size(), 3u);
    // When the read-back of the channel's range fails, the driver asks for the subsystem's range
    // instead. The size check above keeps `end() - 3` inside the list.
    EXPECT_EQ(Lines(calls.end() - 3, calls.end()),
              (Lines{"olDaConfig(0x1002)", "olDaGetChannelRange(0x1002,1)", "olDaGetRange(0x1002)"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "olDaSetChannelType(0x1002,100)"), 1);
    // The subsystem's range (set from the first channel) is what the second pin shows now.
    EXPECT_EQ(driver.Port().Pins[1]->RangeMin, -10.0L);
    EXPECT_EQ(driver.Port().Pins[1]->RangeMax, 10.0L);
    bench->h.Stop();
}

TEST_F(OpenLayerTest, AnalogOutputWritesOnlyChangedChannels) {
    auto bench = BenchFor<TOpenLayer_DA>();
    TOpenLayer_DA& driver = bench->driver();
    ASSERT_EQ(bench->hardware->Inputs.size(), 2u);
    bench->Set("AO0", 0.0L);
    bench->Set("AO1", 10.0L);
    bench->h.Start();
    const Lines start = Calls();
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start[1], "olDaGetDASS(0x11,1,2)");
    EXPECT_EQ(std::count(start.begin(), start.end(), "olDaSetChannelType(0x1102,100)"), 0);
    // The first step writes both: 0 V is count $800 ($000 after the sign flip), 10 V $FFF ($7FF).
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaPutSingleValue(0x1102,0x0,0,1)", "olDaPutSingleValue(0x1102,0x7FF,1,1)"}));
    // Nothing changed since the last step, so no call is expected. The driver compares with what
    // it wrote last, and a write per step would show here.
    bench->h.Step();
    EXPECT_TRUE(Calls().empty());
    // The bottom of the range is count 0, which becomes $800 once the sign bit is flipped. AO1 is
    // unchanged and must not be written along with it.
    bench->Set("AO0", -10.0L);
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaPutSingleValue(0x1102,0x800,0,1)"}));
    // With gain 2 the count is that of value / 2 (2.5 V: $9FF); the pin keeps its value.
    driver.Port().Pins[1]->Factor = 2.0L;
    // 5 V at gain 2 asks the board for 2.5 V. That is 12.5 / 20 of 4095, about 2559 or $9FF, and
    // $1FF after the sign flip. The gain itself goes out as the call's last argument.
    bench->Set("AO1", 5.0L);
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaPutSingleValue(0x1102,0x1FF,1,2)"}));
    EXPECT_EQ(driver.Port().Pins[1]->Value, 5.0L);
    bench->h.Stop();
}

// ===================================================================================== digital

TEST_F(OpenLayerTest, DigitalOutputWritesOnceWhileThePinsStay) {
    auto bench = BenchFor<TOpenLayer_DOUT>([](TOpenLayer_DOUT& d) { d.PortRow->UserSelect(2); });
    // The pins form one word with pin n at bit n: DO0 and DO7 give 0x01 + 0x80 = 0x81, and DO1
    // later adds 0x02 for 0x83. The chosen port, 2, is passed where the analog drivers pass the
    // channel.
    bench->Set("DO0", 5.0L);
    bench->Set("DO7", 5.0L);
    bench->h.Start();
    EXPECT_EQ(Calls(), (Lines{"olDaInitialize(DT9812(00))", "olDaGetDASS(0x11,3,2)", "olDaSetDataFlow(0x1302,801)",
                              "olDaConfig(0x1302)"}));
    bench->h.Step(3);
    EXPECT_EQ(Calls(), (Lines{"olDaPutSingleValue(0x1302,0x81,2,1)"}));
    bench->Set("DO1", 5.0L);
    bench->h.Step(2);
    EXPECT_EQ(Calls(), (Lines{"olDaPutSingleValue(0x1302,0x83,2,1)"}));
    bench->h.Stop();
}

TEST_F(OpenLayerTest, DigitalInputReadsEveryStep) {
    auto bench = BenchFor<TOpenLayer_DIN>([](TOpenLayer_DIN& d) { d.PortRow->UserSelect(1); });
    // Port 1 takes the second entry of the list. 0x05 has bits 0 and 2 set, so DI0 and DI2 read 5
    // and DI1 reads 0.
    setenv("FAKE_OLDA_IN", "0,0x05", 1);
    bench->h.Start();
    Calls();
    bench->h.Step(2);
    EXPECT_EQ(Calls(), (Lines{"olDaGetSingleValue(0x1202,1,1)", "olDaGetSingleValue(0x1202,1,1)"}));
    bench->h.Step();
    EXPECT_EQ(bench->Read("DI0"), 5.0L);
    EXPECT_EQ(bench->Read("DI1"), 0.0L);
    EXPECT_EQ(bench->Read("DI2"), 5.0L);
    bench->h.Stop();
}

// ===================================================================================== counter/timer

TEST_F(OpenLayerTest, CounterTimerConfiguresRestartsOnAChangeAndCounts) {
    // Each selected index is added to its setting's base number: Mode 1 gives 701, Clock Source 3
    // gives 403 and Stop Edge 2 gives 752. Rows left alone send their base, and the two edge
    // settings share the base 750.
    auto bench = BenchFor<TOpenLayer_CT>([](TOpenLayer_CT& d) {
        d.SettingRows[0]->UserSelect(1);
        d.SettingRows[1]->UserSelect(3);
        d.SettingRows[6]->UserSelect(2);
    });
    bench->h.Start();
    const std::string h = "0x1502";
    EXPECT_EQ(Calls(), (Lines{"olDaInitialize(DT9812(00))", "olDaGetDASS(0x11,5,2)", "olDaSetCTMode(" + h + ",701)",
                              "olDaSetClockSource(" + h + ",403)", "olDaSetGateType(" + h + ",500)",
                              "olDaSetCascadeMode(" + h + ",900)", "olDaSetPulseType(" + h + ",600)",
                              "olDaSetMeasureStartEdge(" + h + ",750)", "olDaSetMeasureStopEdge(" + h + ",752)",
                              "olDaConfig(" + h + ")", "olDaStart(" + h + ")"}));
    // Larger than 2147483647, the top of a signed 32-bit integer, so a count that went through a
    // signed type on its way to the pin would come out negative.
    setenv("FAKE_OLDA_EVENTS", "4000000000", 1);
    bench->h.Step();
    EXPECT_EQ(Calls(), (Lines{"olDaReadEvents(" + h + ")"}));
    bench->h.Step();
    Calls();
    EXPECT_EQ(bench->Read("CNT"), 4000000000.0L);
    bench->Set("FRQ", 1000.0L);
    bench->h.Step();
    // A new frequency needs the counter stopped, configured and started again; the count is read
    // after that, in the same step.
    EXPECT_EQ(Calls(), (Lines{"olDaStop(" + h + ")", "olDaSetClockFrequency(" + h + ",1000)", "olDaConfig(" + h + ")",
                              "olDaStart(" + h + ")", "olDaReadEvents(" + h + ")"}));
    bench->Set("PW", 25.0L);
    bench->h.Step();
    // Only the pulse width is sent, because the frequency is still the one set in the step before.
    EXPECT_EQ(Calls(), (Lines{"olDaStop(" + h + ")", "olDaSetPulseWidth(" + h + ",25)", "olDaConfig(" + h + ")",
                              "olDaStart(" + h + ")", "olDaReadEvents(" + h + ")"}));
    bench->h.Stop();
    EXPECT_EQ(Calls(), (Lines{"olDaStop(" + h + ")", "olDaReleaseDASS(" + h + ")", "olDaTerminate(0x11)"}));
    // The next run opens the board afresh and sets the frequency again.
    bench->h.Start();
    Calls();
    bench->h.Step();
    const Lines again = Calls();
    ASSERT_FALSE(again.empty());
    // The FRQ pin still holds 1000, yet the value is sent again. What the driver remembers as
    // already written must not outlive a run, as the freshly opened subsystem doesn't have it.
    EXPECT_EQ(again[1], "olDaSetClockFrequency(" + h + ",1000)");
    bench->h.Stop();
}

// ===================================================================================== library

TEST_F(OpenLayerTest, WithoutTheLibraryTheDialogOffersOnlyKeinAndNothingStarts) {
    {
        // The block ends the bench's life before the next UseLibrary call unloads and switches the
        // library.
        UseLibrary("missing");
        messages.clear();
        Bench<TOpenLayer_DIN> bench;
        Lines boards;
        Edit<TOpenLayer_DIN>(*bench.hardware, [&](TOpenLayer_DIN& d) {
            boards = d.BoardRow->Items();
            return 2;
        });
        EXPECT_EQ(boards, (Lines{"Kein"}));
        EXPECT_EQ(messages, (Lines{"Data Translation"}));
        // The fields are set directly because the dialog has no board to offer. A board is needed
        // for the run start to try the library at all, which then reports it missing a second
        // time.
        bench.driver().BaseAddress = 1;
        bench.driver().BoardName = "DT9812(00)";
        bench.driver().Port().Pins[0]->Value = 5.0L;
        bench.h.Start();
        EXPECT_EQ(messages, (Lines{"Data Translation", "Data Translation"}));
        EXPECT_FALSE(bench.driver().Running);
        // A start that failed must leave the pin's value alone, and stepping or stopping
        // afterwards must reach no library call.
        EXPECT_EQ(bench.driver().Port().Pins[0]->Value, 5.0L);
        bench.h.Step(2);
        bench.h.Stop();
        EXPECT_TRUE(Calls().empty());
    }
    // A library without olDaReadEvents serves every board but the counter/timer, which says so at
    // its run start and stays stopped.
    UseLibrary("partial");
    // Emptied so that the single message expected after the block can be put down to the
    // counter/timer: the digital input has to start on the same library without one.
    messages.clear();
    {
        Bench<TOpenLayer_DIN> din;
        din.driver().BaseAddress = 1;
        din.driver().BoardName = "DT9812(00)";
        din.h.Start();
        EXPECT_TRUE(din.driver().Running);
        din.h.Stop();
        Bench<TOpenLayer_CT> ct;
        ct.driver().BaseAddress = 1;
        ct.driver().BoardName = "DT3010(00)";
        ct.h.Start();
        EXPECT_FALSE(ct.driver().Running);
        ct.h.Stop();
    }
    EXPECT_EQ(messages, (Lines{"Data Translation"}));
    // The channel-list entries are looked up only.
    UseLibrary("nolist");
    // Loading succeeds although this variant leaves the pointer to olDaSetChannelListEntry null,
    // so a successful load doesn't promise that this entry can be called.
    EXPECT_TRUE(LoadOldaapi32Library());
    EXPECT_EQ(olda::olDaSetChannelListEntry, nullptr);
    EXPECT_NE(olda::olDaReadEvents, nullptr);
}

TEST_F(OpenLayerTest, NoBoardOrAnUnknownBoardOpensNoSubsystem) {
    Bench<TOpenLayer_DOUT> none;
    none.h.Start();
    none.h.Step(2);
    none.h.Stop();
    EXPECT_TRUE(Calls().empty());

    Bench<TOpenLayer_DOUT> unknown;
    // A nonzero index makes the driver try to open a board, and the name is what olDaInitialize
    // receives. As that fails, no subsystem is requested, later steps make no calls, and Stop has
    // nothing to release or terminate.
    unknown.driver().BaseAddress = 1;
    unknown.driver().BoardName = "DT0000(99)";
    unknown.h.Start();
    unknown.h.Step(2);
    unknown.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"olDaInitialize(DT0000(99))"}));
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== record

TEST_F(OpenLayerTest, RecordsRoundTripAndABrokenOneChangesNothing) {
    TOpenLayer_CT ct;
    ct.ElementNumber = 4;
    ct.BoardName = "DT3010(00)";
    ct.Reserved = {1, 2, 3};
    ct.Choices = {6, 17, 10, 1, 1, 3, 2};
    TOpenLayer_DOUT dout;
    dout.PortChoice = 5;
    dout.Port().SetChannelCount(12);
    // The channel count was set on the port directly, without the dialog, so the pin table is
    // rebuilt by hand before the driver is used.
    dout.BuildPinTable();
    TOpenLayer_AD ad;
    ad.Port().SetChannelCount(3);
    ad.Port().Pins[0]->Option1 = 1;
    ad.BuildPinTable();
    // Pairs each filled driver with a maker for blank ones of the same class, as the loop needs
    // two: one to read the whole record and one to read the cut one.
    const std::vector<std::pair<TOpenLayerDevice*, std::function<std::unique_ptr<TOpenLayerDevice>()>>> cases = {
        {&ct, [] { return std::make_unique<TOpenLayer_CT>(); }},
        {&dout, [] { return std::make_unique<TOpenLayer_DOUT>(); }},
        {&ad, [] { return std::make_unique<TOpenLayer_AD>(); }}};
    for (const auto& [original, make] : cases) {
        SCOPED_TRACE(original->Praefix());
        const QByteArray bytes = WriteRecord([&](QIODevice* s, TWriter& w) { original->writeToStream(s, w); });
        std::unique_ptr<TOpenLayerDevice> copy = make();
        ReadRecord(bytes, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        // Writing the copy again and comparing bytes covers everything the record holds without
        // naming the fields. A value left out by both writing and reading would not show this way,
        // so the pin count is compared separately.
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), bytes);
        EXPECT_EQ(copy->Port().PinCount(), original->Port().PinCount());

        std::unique_ptr<TOpenLayerDevice> fresh = make();
        const QByteArray before = WriteRecord([&](QIODevice* s, TWriter& w) { fresh->writeToStream(s, w); });
        // With only the last two bytes gone, nearly the whole record reads well before EReadError
        // comes. The driver therefore has to read everything first and take it over only at the
        // end, or the comparison below would find it half changed.
        EXPECT_THROW(ReadRecord(bytes.left(bytes.size() - 2),
                                [&](QIODevice* s, TReader& r) { fresh->readFromStream(s, r); }),
                     EReadError);
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { fresh->writeToStream(s, w); }), before);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
