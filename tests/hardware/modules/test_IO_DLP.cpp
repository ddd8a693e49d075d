// The DLP-IO8, the DLP-IOR4 and the USB relay card on a pseudo-terminal: the command characters,
// the decodes of analog, digital and temperature replies, one channel per step, disabled and
// unanswered channels, levels sent only on change (also across runs), the relay card's wait in
// every step, the DLP-IO8 pin dialog with its enabling rules, and the records.
#include <gtest/gtest.h>

#include "core/model/CheckRowToggle.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/modules/IO_DLP.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

// Checks the pure command and decode functions with no port open. Channel arguments count from 0,
// while the digit sent for an output or relay counts from 1: channel 3 switched on gives '4'.
TEST(DLPCommands, CharactersAndDecodes) {
    // The braces build a two-character string out of two command characters, so one comparison
    // covers the first and the last channel.
    EXPECT_EQ(std::string({DLPAnalogCommand(0), DLPAnalogCommand(7)}), "Z,");
    EXPECT_EQ(std::string({DLPDigitalCommand(1), DLPDigitalCommand(7)}), "SK");
    EXPECT_EQ(std::string({DLPTemperatureCommand(2), DLPTemperatureCommand(6)}), "-[");
    // An output has one character for each level: channel 3 gives '4' for high and 'R' for low,
    // and channel 7 gives 'I' for low.
    EXPECT_EQ(std::string({DLPOutputCommand(3, true), DLPOutputCommand(3, false), DLPOutputCommand(7, false)}), "4RI");
    EXPECT_EQ(std::string({DLPRelayCommand(1, true), DLPRelayCommand(1, false), DLPRelayCommand(3, false)}), "2WR");

    // Analog replies come high byte first and full scale is 1023: 0x03FF = 1023 gives 5.0, and
    // 0x0200 = 512 gives 512 * 5 / 1023 = 2.50244.
    EXPECT_EQ(DLPAnalogValue(0x03, 0xFF), 5.0L);
    EXPECT_NEAR(static_cast<double>(DLPAnalogValue(0x02, 0x00)), 2.5024, 1e-4);
    // Temperature replies come low byte first, the reverse of the analog ones, as a signed 16-bit
    // count. Sensor 2 counts sixteenths of a degree: 0x0191 = 401, and 401 / 16 = 25.0625. Sensors
    // 0 and 1 count halves: 0xFFFE = -2 gives -1.0, and 0x0032 = 50 gives 25.0. Unit 1 turns
    // 25.0625 into 25.0625 * 1.8 + 32 = 77.1125, and unit 2 adds 273.15.
    const struct {
        uint8_t b0, b1;
        int sensor, unit;
        long double value;
    } temperatures[] = {
        {0x91, 0x01, 2, 0, 25.0625L}, {0x91, 0x01, 2, 1, 77.1125L}, {0x91, 0x01, 2, 2, 298.2125L},
        {0xFE, 0xFF, 0, 0, -1.0L},    {0xFE, 0xFF, 1, 0, -1.0L},    {0x32, 0x00, 0, 0, 25.0L},
    };
    for (const auto& t : temperatures) {
        EXPECT_NEAR(static_cast<double>(DLPTemperature(t.b0, t.b1, t.sensor, t.unit)), static_cast<double>(t.value),
                    1e-9)
            << int(t.b0) << " " << t.sensor << " " << t.unit;
    }
}

class DLPTest : public SerialModuleTest {
protected:
    // Steps the driver until the reply's bytes are taken.
    void Reply(TSerialInterface& driver, const std::string& bytes) {
        // The command has to be out already, so callers run one step to send it before they call
        // this; the step below then takes the bytes and moves on to the next channel.
        Answer(driver, bytes);
        driver.MachEsJetzt();
    }
};

// Walks through three rounds of the eight channels. Channel 0 keeps the default analog mode, 1 is
// a digital input, 2 a temperature, 3 a digital output, and 4 to 7 are disabled, so one round
// meets each kind of channel.
TEST_F(DLPTest, IO8ServesOneChannelPerStepAndDecodesEachMode) {
    TDLP_IO8 driver;
    TDLP_IO8Port& lines = driver.Lines();
    lines.PinAt(1).DirectionSelectable = TDLP_IO8Port::kDigital;
    lines.PinAt(2).DirectionSelectable = TDLP_IO8Port::kTemperature;
    lines.PinAt(2).Options[TDLP_IO8Port::kSensorOption] = 2;
    lines.PinAt(3).DirectionSelectable = TDLP_IO8Port::kDigital;
    lines.PinAt(3).Direction = 1;
    for (int c = 4; c < 8; ++c) lines.PinAt(c).Options[TDLP_IO8Port::kDisabledOption] = 1;
    driver.BuildPinTable();
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::_115200);
    // A single backslash goes out at the start of the run, before any step. Reading it here keeps
    // it out of the next comparison.
    EXPECT_EQ(Received(), "\\");
    // The start of the run gives the temperature pin a filter length of 3, while the analog pin
    // stays at 0.
    EXPECT_EQ(lines.PinAt(2).FilterLength, 3);
    EXPECT_EQ(lines.PinAt(0).FilterLength, 0);

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "Z");
    driver.MachEsJetzt();  // no reply yet: stays
    // An analog reply has two bytes. With only the first one there the channel must neither decode
    // nor advance; the 0xFF that follows completes 0x03FF, which reads 5.0.
    Answer(driver, Bytes({0x03}));
    driver.MachEsJetzt();  // one of two bytes: stays
    EXPECT_EQ(lines.Channel, 0);
    Reply(driver, Bytes({0xFF}));
    EXPECT_EQ(lines.PinAt(0).Value, 5.0L);
    EXPECT_EQ(lines.Channel, 1);

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "S");
    // A digital reply is a single byte, and 1 becomes the logic level 5.0 on the pin.
    Reply(driver, Bytes({0x01}));
    EXPECT_EQ(lines.PinAt(1).Value, 5.0L);

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "-");
    Reply(driver, Bytes({0x91, 0x01}));
    EXPECT_EQ(lines.PinAt(2).Value, 25.0625L);

    // An output expects no reply, so the step that sends '4' also moves on to channel 4. The count
    // of four steps back to channel 0 below depends on that.
    lines.PinAt(3).SetValue(5.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "4");
    // Disabled channels read 0 without a command, one per step.
    lines.PinAt(5).SetValue(3.0L);
    for (int c = 4; c < 8; ++c) driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(lines.PinAt(5).Value, 0.0L);
    EXPECT_EQ(lines.Channel, 0);

    // Round two: an analog half scale, a digital low, then the output goes low.
    lines.PinAt(3).SetValue(0.0L);
    // Nothing is read from the peer during this round, so the commands of all four active channels
    // pile up and are compared in one go as "ZS-R".
    driver.MachEsJetzt();
    Reply(driver, Bytes({0x02, 0x00}));
    EXPECT_NEAR(static_cast<double>(lines.PinAt(0).Value), 2.5024, 1e-4);
    driver.MachEsJetzt();
    Reply(driver, Bytes({0x00}));
    EXPECT_EQ(lines.PinAt(1).Value, 0.0L);
    driver.MachEsJetzt();
    Reply(driver, Bytes({0x90, 0x01}));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "ZS-R");

    // Round three: the output's level is unchanged and not sent again.
    for (int c = 4; c < 8; ++c) driver.MachEsJetzt();
    // The three input channels need a request step and a reply step each, even when their values
    // do not change. Only outputs are skipped when unchanged.
    for (const std::string& reply : {Bytes({0x00, 0x10}), Bytes({0x01}), Bytes({0x90, 0x01})}) {
        driver.MachEsJetzt();
        Reply(driver, reply);
    }
    // Channel 3 is still low, so this step sends nothing, yet it uses up the step and leaves the
    // port on channel 4.
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "ZS-");
    EXPECT_EQ(lines.Channel, 4);
    driver.SimStop();
}

TEST_F(DLPTest, IO8SilentBoxKeepsItsChannelUntilTheNextRun) {
    TDLP_IO8 driver;
    OnPeer(driver);
    driver.SimStart();
    // Discards the backslash from the start, so that the later check sees only what the steps
    // sent.
    Received();
    // A marker value: a silent box must leave the pin's last value alone, so 1.25 has to be there
    // at the end.
    driver.Lines().PinAt(0).SetValue(1.25L);
    TakeRunNotice();
    for (int step = 0; step < 50; ++step) driver.MachEsJetzt();
    // A second of silence is named once in the status line; the port goes on waiting.
    clock.AdvanceMs(TDLP_IO8Port::kSilentMs - 1);
    driver.MachEsJetzt();
    EXPECT_EQ(TakeRunNotice(), "");
    clock.AdvanceMs(1);
    driver.MachEsJetzt();
    const std::string notice = TakeRunNotice();
    // rfind with position 0 tests for a prefix only; the text after "von " is left open.
    EXPECT_EQ(notice.rfind("DLP-IO8: keine Antwort von ", 0), 0u) << notice;
    clock.AdvanceMs(60'000);
    driver.MachEsJetzt();
    EXPECT_EQ(TakeRunNotice(), "");
    // One 'Z' for all the steps so far: the request is not repeated while its reply is
    // outstanding.
    EXPECT_EQ(Received(), "Z");
    EXPECT_EQ(driver.Lines().Channel, 0);
    EXPECT_EQ(driver.Lines().PinAt(0).Value, 1.25L);
    driver.SimStop();
    driver.SimStart();
    driver.MachEsJetzt();
    // A new run drops the outstanding request: it sends the backslash again and asks channel 0
    // afresh.
    EXPECT_EQ(Received(), "\\Z");
    clock.AdvanceMs(TDLP_IO8Port::kSilentMs);
    driver.MachEsJetzt();
    EXPECT_EQ(TakeRunNotice(), notice);  // again in the next run
    driver.SimStop();

    TDLP_IO8 unset;  // no COM port: nothing at all
    unset.SimStart();
    unset.MachEsJetzt();
    EXPECT_FALSE(unset.Lines().Awaiting);
}

TEST_F(DLPTest, IO8PinDialogEnablesItsListsByModeAndDisabledFlag) {
    TDLP_IO8 driver;
    TPin& pin = driver.Lines().PinAt(2);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    // While this scope lives, EditPin hands its dialog to the script below instead of a user. A
    // script returning 1 accepts the dialog, and 2 cancels it.
    struct Rows {
        TComboPropEditor *mode, *direction, *sensor, *unit;
        TCheckPropEditor* disabled;
    };
    // Rows are looked up by their German captions, so this test needs language index 0.
    auto rowsOf = [](TPropDialog& dialog) {
        TPropScrollbox& page = dialog.Page();
        auto combo = [&](const char* caption) {
            return &dynamic_cast<TComboProp*>(FindRow(page, caption))->ComboEditor();
        };
        return Rows{combo("Modus"), combo("Richtung"), combo("Sensor"), combo("Einheit"),
                    &dynamic_cast<TCheckProp*>(FindRow(page, "Kanal deaktivieren"))->CheckEditor()};
    };
    // The flags stand in the order mode, direction, sensor, unit, which is how the expected lists
    // below are to be read.
    auto enabled = [](const Rows& r) {
        return std::vector<bool>{r.mode->Enabled(), r.direction->Enabled(), r.sensor->Enabled(), r.unit->Enabled()};
    };
    using Flags = std::vector<bool>;

    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.Caption.toStdString(), "Kanal 3");
        EXPECT_FALSE(dialog.PinBtnVisible);
        Rows r = rowsOf(dialog);
        EXPECT_EQ(r.mode->Items(), (std::vector<std::string>{"Analog", "Digital", "Temperatur"}));
        EXPECT_EQ(r.sensor->Items(), (std::vector<std::string>{"DS1820", "DS18S20", "DS18B20"}));
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\xB0C" would be read as one escape, not as the degree character and a C.
        EXPECT_EQ(r.unit->Items(), (std::vector<std::string>{"\xB0" "C", "\xB0" "F", "\xB0" "K"}));
        EXPECT_EQ(r.mode->ComboWidth(), 150);
        EXPECT_EQ(enabled(r), (Flags{true, false, false, false}));  // analog
        r.mode->UserSelect(2);
        EXPECT_EQ(enabled(r), (Flags{true, false, true, true}));
        r.mode->UserSelect(1);
        EXPECT_EQ(enabled(r), (Flags{true, true, false, false}));
        r.direction->UserSelect(1);
        // Disabling the channel locks the mode list too. Enabling it again brings back the state
        // that belongs to the chosen mode, here digital with only mode and direction open.
        UserToggleCheck(*r.disabled, true);
        EXPECT_EQ(enabled(r), (Flags{false, false, false, false}));
        UserToggleCheck(*r.disabled, false);
        EXPECT_EQ(enabled(r), (Flags{true, true, false, false}));
        return 1;
    };
    EXPECT_TRUE(driver.EditPin(pin));
    EXPECT_EQ(pin.DirectionSelectable, TDLP_IO8Port::kDigital);
    EXPECT_EQ(pin.Direction, 1);

    // Leaving digital resets the direction to input; sensor and unit are kept as chosen.
    presenter.script = [&](TPropDialog& dialog) {
        Rows r = rowsOf(dialog);
        EXPECT_EQ(r.direction->ItemIndex(), 1);
        r.mode->UserSelect(2);
        EXPECT_EQ(r.direction->ItemIndex(), 0);
        r.sensor->UserSelect(1);
        r.unit->UserSelect(1);
        UserToggleCheck(*r.disabled, true);
        return 1;
    };
    EXPECT_TRUE(driver.EditPin(pin));
    EXPECT_EQ(pin.DirectionSelectable, TDLP_IO8Port::kTemperature);
    EXPECT_EQ(pin.Direction, 0);
    EXPECT_EQ(pin.Options[TDLP_IO8Port::kSensorOption], 1);
    EXPECT_EQ(pin.Options[TDLP_IO8Port::kUnitOption], 1);
    EXPECT_TRUE(TDLP_IO8Port::Disabled(pin));

    // Cancelled: nothing changes.
    presenter.script = [&](TPropDialog& dialog) {
        // The choice is made in the dialog's list only; as the script returns 2, the pin must
        // still be a temperature afterwards.
        rowsOf(dialog).mode->UserSelect(0);
        return 2;
    };
    EXPECT_FALSE(driver.EditPin(pin));
    EXPECT_EQ(pin.DirectionSelectable, TDLP_IO8Port::kTemperature);

    // The pin editor's settings button reaches the dialog once the property page is shown.
    driver.CreateConfigDialog();
    driver.getKonfigData();
    EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
    driver.FreeConfigDialog();
}

TEST_F(DLPTest, IO8OutputPinMovesToTheComponentInputsAndTheRecordKeepsIt) {
    TDLP_IO8 driver;
    EXPECT_EQ(driver.InputCount, 0);
    TPin& pin = driver.Lines().PinAt(4);
    pin.DirectionSelectable = TDLP_IO8Port::kDigital;
    pin.Direction = 1;
    // The unit has no use on a digital pin. It is set so that the record can be shown to keep
    // options the current mode ignores.
    pin.Options[TDLP_IO8Port::kUnitOption] = 2;
    // The direction was set directly on the pin, so the component still has no input. Going
    // through the configuration and ApplyConfig is what makes InputCount 1.
    driver.CreateConfigDialog();
    driver.getKonfigData();
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.InputCount, 1);
    driver.SetComPort(7);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The expected record is the base class part followed by the COM number as a 32-bit integer,
    // which pins down both the order and the width of the stored format.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        w.WriteInteger(int32_t{7});
    });
    EXPECT_EQ(data, expected);
    TDLP_IO8 read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 7);
    // Reading alone restores the input, without a further ApplyConfig.
    EXPECT_EQ(read.InputCount, 1);
    EXPECT_EQ(read.Lines().PinAt(4).DirectionSelectable, TDLP_IO8Port::kDigital);
    EXPECT_EQ(read.Lines().PinAt(4).Options[TDLP_IO8Port::kUnitOption], 2);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

TEST_F(DLPTest, IOR4SwitchesOneRelayPerStep) {
    TDLP_IOR4 driver;
    EXPECT_EQ(driver.Relays().PinAt(1).Label, "RL2");
    EXPECT_EQ(driver.Relays().PinAt(1).Description, "Relais 2");
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    driver.Relays().PinAt(1).SetValue(5.0L);
    driver.MachEsJetzt();  // relay 1: unchanged
    EXPECT_EQ(Received(), "");
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "2");
    // Four steps are a full round, here relays 3, 4, 1 and 2. Relay 2 is met again at an unchanged
    // level and must stay quiet; the next round finds it low and sends 'W'.
    for (int step = 0; step < 4; ++step) driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    driver.Relays().PinAt(1).SetValue(0.0L);
    for (int step = 0; step < 4; ++step) driver.MachEsJetzt();
    EXPECT_EQ(Received(), "W");
    driver.SimStop();
}

class VolqurRelaisTest : public DLPTest {
protected:
    void SetUp() override {
        DLPTest::SetUp();
        // The clock moves on with each reading, so the card's wait, which is timed by it, comes to
        // an end.
        clock.SetStepPerReading(1000);
    }
};

TEST_F(VolqurRelaisTest, RelayByteOnChangeAndATenMillisecondWaitInEveryStep) {
    Bench<TVolqurRelais> bench;
    EXPECT_TRUE(bench.driver().IsLegacy);
    EXPECT_EQ(bench.driver().HelpContext, 37000);
    OnPeer(bench.driver());
    bench.h.Start();
    bench.Set("RL3", 5.0L);
    double ms = 0.0;
    // Eight steps at 10 ms make at least 80 ms, although only one of them sends a byte: the wait
    // does not depend on a change.
    for (int step = 0; step < 8; ++step) ms += TimedStep(bench);
    // The byte is the relay number counted from 1, plus 0x80 for on: RL3 gives 0x83 on and 0x03
    // off, RL8 gives 0x88.
    EXPECT_EQ(Received(), Bytes({0x83}));
    EXPECT_GE(ms, 80.0);
    EXPECT_LT(ms, 90.0);
    bench.Set("RL3", 0.0L);
    bench.h.Step(8);
    EXPECT_EQ(Received(), Bytes({0x03}));
    bench.Set("RL8", 5.0L);
    bench.h.Step(8);
    EXPECT_EQ(Received(), Bytes({0x88}));
    bench.h.Stop();

    // The levels sent survive the run: an unchanged relay is not sent again.
    bench.h.Start();
    bench.h.Step(8);
    EXPECT_EQ(Received(), "");
    bench.h.Stop();
}

TEST_F(DLPTest, RecordsCarryTheComNumberAsInteger) {
    TDLP_IOR4 ior4;
    TVolqurRelais card;
    for (TSerialInterface* driver : std::initializer_list<TSerialInterface*>{&ior4, &card}) {
        driver->SetComPort(33);
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver->writeToStream(s, w); });
        const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
            driver->TIOInterface::writeToStream(s, w);
            w.WriteInteger(int32_t{33});
        });
        EXPECT_EQ(data, expected);
        // Creates a fresh object of the driver's own class from its class type, so the same loop
        // body serves both drivers.
        std::unique_ptr<TPersistent> object = driver->ClassType().Create();
        auto* read = dynamic_cast<TSerialInterface*>(object.get());
        ASSERT_NE(read, nullptr);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { read->readFromStream(s, r); });
        EXPECT_EQ(read->ComNumber(), 33);
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read->writeToStream(s, w); }), data);
        // Both drivers use number 33, so the port table is emptied before the next one takes it.
        SerialPortTable().FreeAll();
    }
}

TEST_F(DLPTest, RelayCardNamesFollowTheLanguage) {
    const struct {
        int language;
        const char* name;
        const char* pin;
    } cases[] = {{0, "VOLQUR USB-Relaiskarte", "Relais 1"},
                 {1, "VOLQUR USB relay card", "Relay 1"},
                 {2, "Carte relais USB VOLQUR", "Relais 1"}};
    for (const auto& c : cases) {
        // The language is set before the card is constructed, as the names are checked on a card
        // made under that language.
        SetLanguageIndex(c.language);
        TVolqurRelais card;
        EXPECT_EQ(card.Name, c.name);
        EXPECT_EQ(card.Relays().PinAt(0).Description, c.pin);
    }
    // The language index outlives this test, and others here compare German texts, so it goes back
    // to 0.
    SetLanguageIndex(0);
}

}  // namespace
}  // namespace nemrix::hwtest
