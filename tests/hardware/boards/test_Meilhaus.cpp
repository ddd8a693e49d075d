// The Meilhaus board drivers against stand-in vendor libraries built with the tests (one per
// library file, each logging every call with its arguments and answering reads from environment
// variables), in a running circuit or driven directly.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "common/CircuitHarness.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/run/RunWindow.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/IO_Meilhaus_8254_Counter.h"
#include "hardware/boards/IO_Meilhaus_ME1000.h"
#include "hardware/boards/IO_Meilhaus_ME1400.h"
#include "hardware/boards/IO_Meilhaus_ME4600.h"
#include "hardware/boards/IO_Meilhaus_ME630.h"
#include "hardware/boards/IO_Meilhaus_ME8100.h"
#include "hardware/boards/IO_Meilhaus_ME9x.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// TearDown removes each of these. A test that sets a further variable must add it here, or its
// value reaches the tests that follow.
const char* const kEnvironment[] = {"FAKE_ME4000_AI", "FAKE_ME4000_DI", "FAKE_ME_CNT",    "FAKE_ME1400_DI",
                                    "FAKE_ME8100_DI", "FAKE_ME1000_DI", "FAKE_ME630_TTL", "FAKE_ME630_OPTO",
                                    "FAKE_ME630_RELAY", "FAKE_ME9X_IN"};

// Every loader of the unit, unloaded between tests.
void UnloadEverything() {
    // The first call covers five of the libraries. The ME-1000 library and the three counter
    // libraries have handles of their own and are unloaded one by one.
    FreeMeilhausLibraries();
    ME1000Library().Unload();
    for (int kind = 0; kind < 3; ++kind) MECounterLibrary(kind).Unload();
}

// Each test starts with the complete set of fake libraries and may switch to another set: "none",
// "partial" or "noint". Warnings gather in messages, and the libraries' own calls in the log
// behind Calls().
class MeilhausTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibraries("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        // The libraries go first, while their folder is still set. The hooks capture this fixture
        // and must not outlive it, and the variables would otherwise answer reads in the next
        // test.
        UnloadEverything();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        for (const char* name : kEnvironment) unsetenv(name);
        HardwareTest::TearDown();
    }

    // The variant is appended directly, so the folder given by the build must end with its own
    // separator.
    static std::string FakeFolder(const std::string& variant) { return std::string(NEMRIX_MEILHAUS_FAKE_DIR) + variant; }
    static void UseLibraries(const std::string& variant) { platform::SetVendorLibraryFolder(FakeFolder(variant)); }

    // Hands over the calls logged since it was last asked. A bare Calls() in a test therefore
    // throws away what came before, such as the load lines.
    Lines Calls() { return log_.Calls(); }

    // Milliseconds of virtual time one step of a bench's circuit, or of a driver on its own, took.
    using HardwareTest::TimedStep;
    // This overload would hide the one of the base class; the using-declaration above keeps both
    // callable.
    double TimedStep(TIOInterface& driver) {
        // The counter runs a million to the millisecond, hence the division. The clock is virtual,
        // so the tests can compare the result exactly.
        const int64_t before = clock.PerformanceCounter();
        driver.MachEsJetzt();
        return static_cast<double>(clock.PerformanceCounter() - before) / 1e6;
    }

    // The component labels of a hosted driver.
    static Lines InputLabels(const TBTHardware& hardware) {
        Lines labels;
        for (const auto& pin : hardware.Inputs) labels.push_back(pin->PinLabel);
        return labels;
    }
    static Lines OutputLabels(const TBTHardware& hardware) {
        Lines labels;
        for (const auto& pin : hardware.Outputs) labels.push_back(pin->PinLabel);
        return labels;
    }

    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// A component hosting a driver of that class, for dialog tests.
struct Hosted {
    // Must stay before the reference: members are initialised in the order of their declaration,
    // and hardware is bound to *object.
    std::unique_ptr<TBauteil> object;
    TBTHardware& hardware;
    explicit Hosted(const char* driverClass)
        : object(CreateComponentByName(driverClass)), hardware(dynamic_cast<TBTHardware&>(*object)) {}
    template <class Driver>
    Driver& driver() const {
        // A wrong driver class throws here instead of giving a null pointer, so a mistake in a
        // test ends that test at once.
        return dynamic_cast<Driver&>(*hardware.Driver);
    }
};

TComboPropEditor* ComboRow(TPropDialog& dialog, const std::string& caption) {
    // A row that is not there and a row of another kind both give null. Scripts that go on without
    // a check rely on the row being present.
    auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), caption));
    return row == nullptr ? nullptr : &row->ComboEditor();
}

TSpinPropEditor* SpinRow(TPropDialog& dialog, const std::string& caption) {
    auto* row = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), caption));
    return row == nullptr ? nullptr : &row->SpinEditor();
}

QByteArray DriverRecord(TIOInterface& driver) {
    // The bytes a driver would store. Two drivers count as equal in these tests when their records
    // are.
    return WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
}

// ===================================================================================== identity

TEST_F(MeilhausTest, IdentityOfEveryBoard) {
    struct Case {
        const char* cls;
        const char* name;
        const char* praefix;
        const char* bibo;
        const char* caption;
        const char* report;
        // Counted at the component, where things are reversed: the board's outputs are component
        // inputs. The ME-4600 has 4 analog outputs as inputs, and 4 analog inputs plus 32 digital
        // lines as outputs.
        std::size_t inputs;
        std::size_t outputs;
    };
    const Case cases[] = {
        {"TME4600", "Meilhaus ME-4600-Karte", "ME4600-", "Meilhaus\rME-4600", "ME-4600", "ME4600", 4, 36},
        {"TME1400", "Meilhaus ME-1400 Port", "ME1400-", "Meilhaus\rME-1400 Port", "ME-1400", "Meilhaus ME-1400 Port", 0, 8},
        {"TME1000", "Meilhaus ME-1000 Port", "ME1000-", "Meilhaus\rME-1000 Port", "ME-1000", "Meilhaus ME-1000 Port", 0, 32},
        {"TME630", "Meilhaus ME-630", "ME630-", "Meilhaus\rME-630", "ME-630", "ME630", 16, 16},
        {"TME94", "Meilhaus ME-94", "ME94-", "Meilhaus\rME-94", "ME-94", "Meilhaus ME-94", 0, 18},
        {"TME95", "Meilhaus ME-95", "ME95-", "Meilhaus\rME-95", "ME-95", "Meilhaus ME-95", 16, 0},
        {"TME96", "Meilhaus ME-96", "ME96-", "Meilhaus\rME-96", "ME-96", "Meilhaus ME-96", 8, 10},
        {"TME8100", "Meilhaus ME-8100 Port", "ME8100-", "Meilhaus\rME-8100 Port", "ME-8100", "Meilhaus ME-8100 Port", 0, 16},
        {"TME8254", "Meilhaus 8254-Z\xE4hler", "8254-", "Meilhaus\r8254-Z\xE4hler", "8254", "Meilhaus 8254-Z\xE4hler", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        Hosted hosted(c.cls);
        // The reference cast throws if a class does not share the common base of the Meilhaus
        // boards.
        auto& driver = dynamic_cast<TMeilhausBoard&>(*hosted.hardware.Driver);
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.Praefix(), c.praefix);
        EXPECT_EQ(driver.BiboName(), c.bibo);
        EXPECT_EQ(driver.Beschriftung(), c.caption);
        EXPECT_EQ(driver.ReportCaption(), c.report);
        EXPECT_TRUE(driver.IsLegacy);
        EXPECT_EQ(driver.BaseAddress, 0);
        EXPECT_EQ(hosted.hardware.Inputs.size(), c.inputs);
        EXPECT_EQ(hosted.hardware.Outputs.size(), c.outputs);
    }

    TME4600 me4600;
    EXPECT_EQ(me4600.AInPort().Name, "Analogeing\xE4nge");
    EXPECT_EQ(me4600.AInPort().Pins[3]->Description, "Kanal 3");
    EXPECT_EQ(me4600.AInPort().Pins[3]->Label, "AD3");
    EXPECT_TRUE(me4600.AInPort().Pins[3]->RangeEditable);
    EXPECT_EQ(me4600.AOutPort().Pins[2]->Label, "DA2");
    EXPECT_EQ(me4600.AOutPort().Pins[2]->RangeMin, -10.0L);
    EXPECT_EQ(me4600.AOutPort().Pins[2]->RawMax, 4095);
    EXPECT_EQ(me4600.DPort(2).Name, "Port C (Eingang)");
    EXPECT_EQ(me4600.DPort(2).Pins[7]->Description, "Port C - Bit7");
    EXPECT_EQ(me4600.DPort(2).Pins[7]->Label, "C7");
    TME94 me94;
    // Port C of this board has only two pins, so the position in the list is not the bit number:
    // pin 1 is bit 4.
    EXPECT_EQ(me94.SubPorts[2]->Pins[1]->Description, "Port C, Bit 4");
    EXPECT_EQ(me94.SubPorts[2]->Pins[1]->Label, "C4");
    EXPECT_EQ(me94.SubPorts[1]->Pins[5]->Description, "Port B, Bit 5");
    TME630 me630;
    EXPECT_EQ(me630.Relays().Name, "Relais");
    EXPECT_EQ(me630.Relays().Pins[15]->Label, "REL15");
    EXPECT_EQ(me630.OptoIn().Name, "Port B (Opto)");
    EXPECT_EQ(me630.OptoIn().Pins[0]->Description, "OPTO 0");
    TME8254 counter;
    EXPECT_EQ(counter.LoadPort().Name, "Laderegister");
    EXPECT_EQ(counter.LoadPort().Pins[1]->Label, "|LD");
    EXPECT_EQ(counter.CountPort().Pins[0]->Description, "Z\xE4hlerstand");

    // Names are fixed when a board is made, so each language needs new objects. The boards made
    // before keep their German texts.
    SetLanguageIndex(1);
    TME4600 english;
    EXPECT_EQ(english.Name, "Meilhaus ME-4600 card");
    EXPECT_EQ(english.DPort(0).Name, "Port A (Input)");
    EXPECT_EQ(english.AOutPort().Pins[0]->Description, "Channel 0");
    TME8254 englishCounter;
    EXPECT_EQ(englishCounter.Name, "Meilhaus 8254 counter");
    EXPECT_EQ(englishCounter.BiboName(), "Meilhaus\r8254 counter");
    EXPECT_EQ(englishCounter.CountPort().Name, "Counter");
    EXPECT_EQ(TME630().Relays().Name, "Relays");
    SetLanguageIndex(2);
    TME4600 french;
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(french.Name, "Carte d\xB4" "extension Meilhaus ME-4600");
    // A change of direction renames the port at once, in the language now chosen.
    french.DPort(3).SetDirection(1);
    EXPECT_EQ(french.DPort(3).Name, "Port D (Sortie)");
    EXPECT_EQ(french.AInPort().Name, "Entr\xE9" "es analogiques");
    TME8254 frenchCounter;
    // Not every text has a French form: the name stays English here, while the caption for the
    // library is translated.
    EXPECT_EQ(frenchCounter.Name, "Meilhaus 8254 counter");
    EXPECT_EQ(frenchCounter.BiboName(), "Meilhaus\rCompteur 8254");
    EXPECT_EQ(frenchCounter.LoadPort().Name, "Load register");
    EXPECT_EQ(frenchCounter.CountPort().Name, "Compteur");
    SetLanguageIndex(0);
}

// ===================================================================================== ME-4600

TEST_F(MeilhausTest, ME4600ReadsEveryChannelWithItsCodesAndWritesClampedOutputsOnce) {
    Bench<TME4600> bench;
    TME4600& board = bench.driver();
    board.BaseAddress = 2;
    TPin& channel0 = *board.AInPort().Pins[0];
    channel0.Option1 = 1;      // differential
    channel0.Option2 = 1;      // bipolar
    channel0.Options[0] = 1;   // 10 V
    // One raw reading for each channel in turn. The fake turns digits into volts by dividing by
    // 1000, so 1500 reads as 1.5 V and -250 as -0.25 V.
    setenv("FAKE_ME4000_AI", "1500,-250,1,2", 1);
    bench.Set("DA0", 12.5L);
    bench.Set("DA1", -3.0L);
    // Drops the line the library logged when the board was made, so that the next check sees the
    // start alone.
    Calls();

    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"me4000DIOConfig(2,0,0x40201)", "me4000DIOConfig(2,1,0x40201)",
                              "me4000DIOConfig(2,2,0x40201)", "me4000DIOConfig(2,3,0x40201)"}));
    // The start works out the range and mode codes once and keeps them in the pin; the steps then
    // only pass them on.
    EXPECT_EQ(channel0.Options[1], 0x20201);
    EXPECT_EQ(channel0.Options[2], 0x20302);

    bench.h.Step();
    // A step reads the four analog inputs, writes the four outputs and reads the four digital
    // ports, in this order. Channel 0 differs from the others because it is bipolar, differential
    // and on 10 V.
    EXPECT_EQ(Calls(), (Lines{"me4000AISingle(2,0,0x20201,0x20302,0x20401,0,0)", "me4000AIDigitToVolt(1500,0x20201)",
                              "me4000AISingle(2,1,0x20204,0x20301,0x20401,0,0)", "me4000AIDigitToVolt(-250,0x20204)",
                              "me4000AISingle(2,2,0x20204,0x20301,0x20401,0,0)", "me4000AIDigitToVolt(1,0x20204)",
                              "me4000AISingle(2,3,0x20204,0x20301,0x20401,0,0)", "me4000AIDigitToVolt(2,0x20204)",
                              "me4000AOVoltToDigit(10.000)", "me4000AOSingle(2,0,0x30101,0,0,1000)",
                              "me4000AOVoltToDigit(-3.000)", "me4000AOSingle(2,1,0x30101,0,0,-300)",
                              "me4000AOVoltToDigit(0.000)", "me4000AOSingle(2,2,0x30101,0,0,0)",
                              "me4000AOVoltToDigit(0.000)", "me4000AOSingle(2,3,0x30101,0,0,0)",
                              "me4000DIOGetByte(2,0)", "me4000DIOGetByte(2,1)", "me4000DIOGetByte(2,2)",
                              "me4000DIOGetByte(2,3)"}));
    EXPECT_NEAR(double(bench.Read("AD0")), 1.5, 1e-12);
    EXPECT_NEAR(double(bench.Read("AD1")), -0.25, 1e-12);
    // The limit is also applied to the pin: 12.5 V was set, and the pin holds 10 V after the
    // write.
    EXPECT_EQ(board.AOutPort().Pins[0]->GetValue(), 10.0L);

    // Unchanged outputs (12.5 V still clamps to what was written) are not written again.
    bench.h.Step();
    const Lines calls = Calls();
    // Eight calls for the analog inputs and four for the digital ports remain.
    EXPECT_EQ(calls.size(), 12u);
    for (const std::string& call : calls) EXPECT_EQ(call.find("me4000AO"), std::string::npos) << call;

    bench.Set("DA1", 4.0L);
    bench.h.Step();
    const Lines changed = Calls();
    ASSERT_EQ(changed.size(), 14u);
    // The output calls stand between the inputs and the digital ports: indexes 0 to 7 are the
    // analog reads, 8 and 9 the one changed channel. Two calls more than before make 14.
    EXPECT_EQ(changed[8], "me4000AOVoltToDigit(4.000)");
    EXPECT_EQ(changed[9], "me4000AOSingle(2,1,0x30101,0,0,400)");
    bench.h.Stop();

    // The next run writes every channel once more.
    bench.h.Start();
    bench.h.Step();
    // Four port configurations, eight calls for the inputs, eight for the outputs and four for the
    // ports. The start forgets what the last run wrote to the analog outputs, so all four go out
    // again.
    EXPECT_EQ(Calls().size(), 4u + 8u + 8u + 4u);
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, ME4600DigitalPortsConfigureReadAndWriteOnlyChanges) {
    TME4600 board;
    board.BaseAddress = 1;
    // Turning a port round changes which pins are inputs, so the pin table is built again below,
    // and UpdatePorts then hands the board number to the ports.
    board.DPort(1).SetDirection(1);
    board.BuildPinTable();
    board.UpdatePorts();
    // One value for each port. Port A answers more than eight bits, and only 0xA5 of 0x1A5 may
    // reach its pins.
    setenv("FAKE_ME4000_DI", "0x1A5,0,0x81,0", 1);
    board.AInPort().SetChannelCount(1);
    Calls();

    // Port B low at the first start: nothing is written until a pin changes.
    board.SimStart();
    EXPECT_EQ(Calls(), (Lines{"me4000DIOConfig(1,0,0x40201)", "me4000DIOConfig(1,1,0x40202)",
                              "me4000DIOConfig(1,2,0x40201)", "me4000DIOConfig(1,3,0x40201)"}));
    board.MachEsJetzt();
    Lines calls = Calls();
    // An output port is not read back, and its low state is not sent because it equals what the
    // port starts out with.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "me4000DIOSetByte(1,1,0)"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "me4000DIOGetByte(1,1)"), 0);
    EXPECT_EQ(board.DPort(0).GetPinsAsWord(), 0xA5);  // the low byte only
    EXPECT_EQ(board.DPort(2).GetPinsAsWord(), 0x81);

    board.DPort(1).Pins[3]->SetValue(5.0L);
    board.MachEsJetzt();
    calls = Calls();
    // Pin 3 is bit 3, so the byte is 8.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "me4000DIOSetByte(1,1,8)"), 1);
    board.SimStop();

    // The last byte carries over: the next run does not send the same pattern again.
    board.SimStart();
    board.MachEsJetzt();
    calls = Calls();
    // Compares the start of the text, so a byte sent to whichever port and with whatever value
    // would be counted.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("me4000DIOSetByte", 0) == 0; }),
              0);
    board.SimStop();
}

TEST_F(MeilhausTest, ME4600DialogAppliesChannelsAndDirectionsAtOnce) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Hosted hosted("TME4600");
    TME4600& board = hosted.driver<TME4600>();
    // This setting marks the original channel 3. It must be gone after the channel was dropped and
    // made again.
    board.AInPort().Pins[3]->Option2 = 1;  // channel 3 bipolar: dropped with the channel

    presenter.script = [&](TPropDialog& dialog) {
        TComboPropEditor* card = ComboRow(dialog, "Karte");
        EXPECT_NE(card, nullptr);
        if (card == nullptr) return 2;
        EXPECT_EQ(card->Items().size(), 32u);
        EXPECT_EQ(card->Items()[0], "Karte #1");
        EXPECT_EQ(card->Items()[31], "Karte #32");
        card->UserSelect(2);
        TSpinPropEditor* channels = SpinRow(dialog, "Kan\xE4le");
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr) return 2;
        EXPECT_EQ(channels->Value(), 4);
        // The spin row takes values out of range; the board limits them, here to 1 and below to
        // 32.
        channels->SetValue(0);
        EXPECT_EQ(board.AInPort().PinCount(), 1);
        channels->SetValue(40);
        EXPECT_EQ(board.AInPort().PinCount(), 32);
        EXPECT_EQ(board.AInPort().Pins[3]->Option2, 0);  // a new channel: unipolar
        channels->SetValue(3);
        EXPECT_EQ(board.AInPort().PinCount(), 3);
        // The analog inputs, the analog outputs and the four digital ports.
        EXPECT_EQ(PinEdit().Portliste().size(), 6u);
        ComboRow(dialog, "Port B")->UserSelect(1);
        // The four analog outputs and the eight lines of port B. Port A as an output adds eight
        // more and makes 20.
        EXPECT_EQ(board.ComputeInputCount(), 12);
        EXPECT_EQ(board.InputCount, 12);
        // Index 3, because the two analog ports and port A come before port B.
        EXPECT_EQ(PinEdit().PortNames()[3], "Port B (Ausgang)");
        ComboRow(dialog, "Port A")->UserSelect(1);
        EXPECT_EQ(board.ComputeInputCount(), 20);
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_EQ(board.BaseAddress, 2);
    // The accepted card number must also reach the ports, as they make the library calls with it.
    EXPECT_EQ(board.DPort(3).BaseAddress, 2);
    EXPECT_EQ(board.AInPort().PinCount(), 3);
    EXPECT_EQ(board.InputCount, 20);
    EXPECT_EQ(hosted.hardware.Inputs.size(), 20u);
    // Three analog channels are left, and only ports C and D still read.
    EXPECT_EQ(hosted.hardware.Outputs.size(), 3u + 16u);

    // Cancelling puts everything back, also what was applied while the dialog was open.
    presenter.script = [&](TPropDialog& dialog) {
        // Both changes act on the board while the dialog is open, as the count of 28 shows, so a
        // cancel has to undo them actively.
        SpinRow(dialog, "Kan\xE4le")->SetValue(10);
        ComboRow(dialog, "Port C")->UserSelect(1);
        EXPECT_EQ(board.ComputeInputCount(), 28);
        return 2;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 2);
    EXPECT_EQ(board.AInPort().PinCount(), 3);
    EXPECT_EQ(board.DPort(2).Direction(), 0);
    EXPECT_EQ(board.ComputeInputCount(), 20);

    // SetChannelCount keeps within 1 .. 32 on its own.
    board.SetChannelCount(0);
    EXPECT_EQ(board.AInPort().PinCount(), 1);
    board.SetChannelCount(40);
    EXPECT_EQ(board.AInPort().PinCount(), 32);
    EXPECT_TRUE(messages.empty());
}

// The range and mode codes the run's start works out for every channel stay in the channel's
// pin, but a record of the settings only (the one that tells a window of the run whether a dialog
// changed the board) leaves them out: during a run, an untouched OK of the dialog (which makes the
// driver's pin table again from the started channels) leaves that record as it was; a channel
// given another range changes it.
TEST_F(MeilhausTest, ME4600SettingsRecordLeavesOutTheCodesOfTheRun) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Hosted hosted("TME4600");
    TME4600& board = hosted.driver<TME4600>();
    board.AInPort().Pins[1]->Options[0] = 1;  // 10 V
    board.BuildPinTable();
    // The component is started directly, without a circuit; that is enough to have the codes
    // worked out.
    hosted.hardware.SimStart();
    // 10 V unipolar. Together with the other tests the codes are 0x20201 for 10 V bipolar, 0x20202
    // for 2.5 V bipolar and 0x20204 for 2.5 V unipolar.
    EXPECT_EQ(board.AInPort().Pins[1]->Options[1], 0x20203);
    EXPECT_EQ(board.AInPort().Pins[1]->Options[2], 0x20301);
    // Taken while the run has its codes in the pins. Had they gone into the record, it could
    // differ from one taken without them although no setting had changed.
    const QByteArray settings = TRunWindow::Record(hosted.hardware);

    presenter.script = [](TPropDialog&) { return 1; };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_EQ(TRunWindow::Record(hosted.hardware), settings);

    board.AInPort().Pins[1]->Options[0] = 0;  // 2,5 V
    // The counterpart: the record must not be blind to a real change of the range.
    EXPECT_NE(TRunWindow::Record(hosted.hardware), settings);
    hosted.hardware.SimStop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, ME4600ChannelSettingsThroughThePinEditor) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Hosted hosted("TME4600");
    TME4600& board = hosted.driver<TME4600>();
    // The property dialog, and inside it twice the channel dialog.
    std::vector<std::function<int(TPropDialog&)>> steps;
    std::size_t next = 0;
    // next moves on before the entry runs, because the first entry opens the other dialogs while
    // it is still running. A dialog too many makes at() throw.
    presenter.script = [&](TPropDialog& dialog) { return steps.at(next++)(dialog); };
    steps.push_back([&](TPropDialog&) {
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        PinEdit().PortListClick(0);
        // Row 0 of the grid is the heading, so row 2 is the second channel.
        PinEdit().GridClick(2);  // channel 1
        EXPECT_EQ(PinEdit().ShownPin(), board.AInPort().Pins[1].get());
        PinEdit().ConfigurePin();
        EXPECT_EQ(PinEdit().InfoLine, "10 Volt, unipolar, differential");
        PinEdit().ConfigurePin();
        // The second channel dialog is cancelled after its polarity was changed, so the line must
        // still say unipolar.
        EXPECT_EQ(PinEdit().InfoLine, "10 Volt, unipolar, differential");
        return 1;
    });
    // The channel dialog: the shared property dialog captioned with the channel.
    steps.push_back([&](TPropDialog& channel) {
        EXPECT_EQ(channel.Caption.toStdString(), "Kanal 1");
        EXPECT_EQ(channel.HelpContext, 0);
        EXPECT_EQ(ComboRow(channel, "Bereich")->Items(), (Lines{"2,5 V", "10 V"}));
        EXPECT_EQ(ComboRow(channel, "Polarit\xE4t")->Items(), (Lines{"Unipolar", "Bipolar"}));
        EXPECT_EQ(ComboRow(channel, "Modus")->Items(), (Lines{"Single-ended", "Differential"}));
        EXPECT_EQ(ComboRow(channel, "Bereich")->ItemIndex(), 0);
        ComboRow(channel, "Bereich")->UserSelect(1);
        ComboRow(channel, "Modus")->UserSelect(1);
        return 1;
    });
    // Cancelled: nothing changes.
    steps.push_back([&](TPropDialog& channel) {
        ComboRow(channel, "Polarit\xE4t")->UserSelect(1);
        return 2;
    });
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    const TPin& pin = *board.AInPort().Pins[1];
    // Only the low byte is compared here, as it holds the choice of range.
    EXPECT_EQ(pin.Options[0] & 0xFF, 1);
    EXPECT_EQ(pin.Option1, 1);
    EXPECT_EQ(pin.Option2, 0);
    EXPECT_EQ(ME4600RangeCode(pin), 0x20203);
    EXPECT_EQ(ME4600ModeCode(pin), 0x20302);
    // A pin nobody has set up stands for 2.5 V, unipolar, single-ended, which is what all options
    // at 0 mean.
    TPin plain;
    EXPECT_EQ(ME4600ChannelInfo(plain), "2.5 Volt, unipolar, single-ended");
    plain.Option2 = 1;
    EXPECT_EQ(ME4600RangeCode(plain), 0x20202);
    // The settings travel with the pin records.
    TME4600 copy;
    ReadRecord(DriverRecord(board), [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.AInPort().Pins[1]->Option1, 1);
    EXPECT_EQ(copy.AInPort().Pins[1]->Options[0], 1);
}

// ===================================================================================== ME-1400, ME-1000

TEST_F(MeilhausTest, ME1400PortCodesDirectionAndWritesOncePerRun) {
    struct Case {
        char letter;
        int code;
    };
    // The library's port numbers have a gap: A to C are 0 to 2, but D to F are 8 to 10. B, with
    // number 1, is used for the input below.
    for (const Case c : {Case{'A', 0}, Case{'C', 2}, Case{'D', 8}, Case{'E', 9}, Case{'F', 10}}) {
        SCOPED_TRACE(c.letter);
        TME1400 board;
        board.BaseAddress = 4;
        board.UpdatePorts();
        board.Port().Configure(c.letter, false);
        board.BuildPinTable();
        // Pins 0 and 7 give 1 + 128 = 129.
        board.Port().Pins[0]->SetValue(5.0L);
        board.Port().Pins[7]->SetValue(5.0L);
        Calls();
        // Two steps in a run send the byte once, and the second run sends the same byte again, so
        // the memory of the last byte is cleared at each start.
        for (int run = 0; run < 2; ++run) {
            board.SimStart();
            board.MachEsJetzt();
            board.MachEsJetzt();
            board.SimStop();
            const std::string code = std::to_string(c.code);
            EXPECT_EQ(Calls(), (Lines{"me1400DIOSetPortDirection(4," + code + ",1)", "me1400DOSetByte(4," + code + ",129)"}));
        }
    }

    TME1400 input;
    input.Port().Configure('B', true);
    // The second value belongs to port B. Only the low byte of 0x1F0 reaches the eight pins.
    setenv("FAKE_ME1400_DI", "0,0x1F0", 1);
    Calls();
    input.SimStart();
    input.MachEsJetzt();
    EXPECT_EQ(Calls(), (Lines{"me1400DIOSetPortDirection(0,1,0)", "me1400DIGetByte(0,1)"}));
    EXPECT_EQ(input.Port().GetPinsAsWord(), 0xF0);
    input.SimStop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, ME1400DialogChangesPortAndDirection) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Hosted hosted("TME1400");
    TME1400& board = hosted.driver<TME1400>();
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(ComboRow(dialog, "Port")->Items().size(), 6u);
        ComboRow(dialog, "Port")->UserSelect(3);
        EXPECT_EQ(board.Port().Name, "ME-1400 Port D");  // at once
        // Row 1 is the first pin below the heading; the open editor must already show the new
        // letter.
        EXPECT_EQ(PinEdit().Cell(0, 1), "D0");
        ComboRow(dialog, "Richtung")->UserSelect(1);
        ComboRow(dialog, "Karte")->UserSelect(5);
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_EQ(board.Port().Letter(), 'D');
    EXPECT_EQ(board.Port().Pins[2]->Description, "Port D Bit 2");
    EXPECT_EQ(board.BaseAddress, 5);
    EXPECT_EQ(InputLabels(hosted.hardware), (Lines{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}));
    EXPECT_TRUE(hosted.hardware.Outputs.empty());

    // Back to an input: the 8 pins become component outputs; the pins keep their names.
    board.Port().Pins[0]->Description = "Endschalter";
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(ComboRow(dialog, "Port")->ItemIndex(), 3);
        EXPECT_EQ(ComboRow(dialog, "Richtung")->ItemIndex(), 1);
        ComboRow(dialog, "Richtung")->UserSelect(0);
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_TRUE(hosted.hardware.Inputs.empty());
    EXPECT_EQ(hosted.hardware.Outputs.size(), 8u);
    EXPECT_EQ(board.Port().Pins[0]->Description, "Endschalter");
}

TEST_F(MeilhausTest, ME1000WritesOnlyNewValuesAcrossRunsAndStoresDevice) {
    TME1000 board;
    board.BaseAddress = 3;
    board.UpdatePorts();
    board.Port().Configure('C', false);
    EXPECT_EQ(board.Port().PinCount(), 32);
    EXPECT_EQ(board.Port().Pins[31]->Label, "C31");
    // Bits 0 and 31 make 0x80000001. The library takes a signed number, so the log shows
    // -2147483647.
    board.Port().Pins[0]->SetValue(5.0L);
    board.Port().Pins[31]->SetValue(5.0L);
    Calls();
    board.SimStart();
    board.MachEsJetzt();
    board.MachEsJetzt();
    board.SimStop();
    EXPECT_EQ(Calls(), (Lines{"me1000DIOSetPortDirection(3,2,1)", "me1000DOSetLong(3,2,-2147483647)"}));
    // The same value in the next run: not written again.
    board.SimStart();
    board.MachEsJetzt();
    board.SimStop();
    // Unlike the ME-1400, this board remembers the last value beyond the end of a run; only the
    // direction is set again.
    EXPECT_EQ(Calls(), (Lines{"me1000DIOSetPortDirection(3,2,1)"}));

    // An input reads all 32 bits.
    board.Port().Configure('A', true);
    // The signed form of 0x80000002: bits 1 and 31. The pins must come out right although the
    // reading is negative.
    setenv("FAKE_ME1000_DI", "-2147483646", 1);
    board.SimStart();
    board.MachEsJetzt();
    board.SimStop();
    EXPECT_EQ(Calls(), (Lines{"me1000DIOSetPortDirection(3,0,0)", "me1000DIGetLong(3,0)"}));
    EXPECT_EQ(board.Port().GetPinsAsLongWord(), 0x80000002u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    board.WriteSettings(ini, "1.ME1000-1");
    EXPECT_EQ(ini.ReadString("1.ME1000-1", "Device", ""), "0003");
    EXPECT_EQ(ini.ReadString("1.ME1000-1", "Name", ""), "Meilhaus ME-1000 Port");
    // The default comes back, which shows that this board writes its number under "Device" only.
    EXPECT_EQ(ini.ReadString("1.ME1000-1", "Basisadresse", "none"), "none");
    ini.WriteString("2", "Device", "0007");
    board.ReadSettings(ini, "2");
    EXPECT_EQ(board.Port().BaseAddress, 7);
    board.ReadSettings(ini, "missing");
    // A section that does not exist sets the number back to 0; the 7 read before is not kept.
    EXPECT_EQ(board.BaseAddress, 0);

    // The other boards keep the board as "Basisadresse".
    TME1400 me1400;
    me1400.BaseAddress = 9;
    me1400.WriteSettings(ini, "3");
    EXPECT_EQ(ini.ReadString("3", "Basisadresse", ""), "0009");
}

// ===================================================================================== ME-630, ME-9x

TEST_F(MeilhausTest, ME630WritesADifferentRelayWordAndWaits) {
    Bench<TME630> bench;
    bench.driver().BaseAddress = 1;
    bench.driver().UpdatePorts();
    // Only the low 16 bits count. 5 is REL0 and REL2, just what the bench sets below, so the first
    // step finds nothing to write.
    setenv("FAKE_ME630_RELAY", "0x10005", 1);  // the board's word: 5 in the low 16 bits
    setenv("FAKE_ME630_TTL", "0x3C", 1);
    setenv("FAKE_ME630_OPTO", "0x101", 1);
    bench.Set("REL0", 5.0L);
    bench.Set("REL2", 5.0L);
    Calls();
    bench.h.Start();
    // The start makes no call; the first contact with the board is the first step.
    EXPECT_TRUE(Calls().empty());
    // The step takes 52 ms of virtual time although no relay is switched.
    EXPECT_EQ(TimedStep(bench), 52.0);
    EXPECT_EQ(Calls(), (Lines{"_me630DIGetRelayWord(1)", "_me630DIGetTTLByte(1)", "_me630DIGetOptoByte(1)"}));
    // 0x3C sets bits 2 to 5, so A2 is high and A6 low. 0x101 sets bit 0 of the opto port, so B0 is
    // high and B1 low.
    EXPECT_EQ(bench.Read("A2"), 5.0L);
    EXPECT_EQ(bench.Read("A6"), 0.0L);
    EXPECT_EQ(bench.Read("B0"), 5.0L);
    EXPECT_EQ(bench.Read("B1"), 0.0L);

    bench.Set("REL15", 5.0L);
    bench.h.Step();
    // The word is compared with the one read from the board, not with a remembered one. REL15 adds
    // 32768 to 5, which makes 32773.
    EXPECT_EQ(Calls(), (Lines{"_me630DIGetRelayWord(1)", "_me630DOSetRelayWord(1,32773)", "_me630DIGetTTLByte(1)",
                              "_me630DIGetOptoByte(1)"}));
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, ME9xBoardsByModel) {
    // One value for each of the ports A, B and C.
    setenv("FAKE_ME9X_IN", "0x0F,0xF0,0x14", 1);
    TME94 me94;
    me94.BaseAddress = 2;
    me94.UpdatePorts();
    Calls();
    me94.SimStart();
    EXPECT_EQ(Calls(), (Lines{"me94DisableInt(2)"}));
    // Three port reads take 6 ms of virtual time altogether.
    EXPECT_EQ(TimedStep(me94), 6.0);
    EXPECT_EQ(Calls(), (Lines{"me94DIGetByte(2,0)", "me94DIGetByte(2,1)", "me94DIGetByte(2,2)"}));
    EXPECT_EQ(me94.SubPorts[0]->GetPinsAsWord(), 0x0F);
    EXPECT_EQ(me94.SubPorts[1]->GetPinsAsWord(), 0xF0);
    me94.SimStop();

    TME95 me95;
    Calls();
    me95.SimStart();
    EXPECT_TRUE(Calls().empty());
    me95.SubPorts[1]->Pins[1]->SetValue(5.0L);
    me95.MachEsJetzt();
    me95.MachEsJetzt();
    // Two steps write each output port once. Port A goes out although it is low, since the first
    // step of a run writes both ports; bit 1 of port B gives 2.
    EXPECT_EQ(Calls(), (Lines{"me95DOSetByte(0,0,0)", "me95DOSetByte(0,1,2)"}));
    me95.SimStop();

    TME96 me96;
    me96.BaseAddress = 1;
    me96.UpdatePorts();
    setenv("FAKE_ME9X_IN", "0,0,0x10", 1);
    Calls();
    me96.SimStart();
    EXPECT_EQ(Calls(), (Lines{"me96DisableInt(1)"}));
    me96.MachEsJetzt();
    // The ME-96 mixes both kinds: port A is written, and ports B and C are read.
    EXPECT_EQ(Calls(), (Lines{"me96DOSetByte(1,0,0)", "me96DIGetByte(1,1)", "me96DIGetByte(1,2)"}));
    const TIOPort& portC = *me96.SubPorts[2];
    // Port C has two pins taken from bits 2 and 4 of the byte. 0x10 must therefore raise the
    // second pin and 0x04 the first; taking bits 0 and 1 would leave both low.
    EXPECT_EQ(portC.Pins[0]->GetValue(), 0.0L);  // C2: bit 2
    EXPECT_EQ(portC.Pins[1]->GetValue(), 5.0L);  // C4: bit 4
    setenv("FAKE_ME9X_IN", "0,0,0x04", 1);
    me96.MachEsJetzt();
    EXPECT_EQ(portC.Pins[0]->GetValue(), 5.0L);
    EXPECT_EQ(portC.Pins[1]->GetValue(), 0.0L);
    me96.SimStop();
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== ME-8100

TEST_F(MeilhausTest, ME8100OutputEnableOrderAndSinkSourceMode) {
    TME8100 board;
    board.BaseAddress = 1;
    board.UpdatePorts();
    board.Port().Configure('B', false);
    board.Port().OutputMode = 1;
    // Sixteen data lines and the output enable as the last pin, which only an output port has.
    ASSERT_EQ(board.Port().PinCount(), 17);
    TPin& oe = *board.Port().Pins[16];
    EXPECT_EQ(oe.Label, "OE");
    EXPECT_EQ(oe.Description, "Output enable");
    Calls();

    // OE low from the first run: no tristate call at all.
    board.SimStart();
    // The first figure is the board, the second the port (B is 1), the third the mode. An input
    // port makes no such call, as the end of this test shows.
    EXPECT_EQ(Calls(), (Lines{"me8100SetSinkSourceMode(1,1,1)"}));
    board.MachEsJetzt();
    EXPECT_EQ(Calls(), (Lines{"me8100DOSetWord(1,1,0)"}));

    // OE rises: the word first, then the drivers on.
    board.Port().Pins[0]->SetValue(5.0L);
    oe.SetValue(5.0L);
    board.MachEsJetzt();
    // With this order the outputs carry the new word from the moment they are switched on.
    EXPECT_EQ(Calls(), (Lines{"me8100DOSetWord(1,1,1)", "me8100DIOSetTristateOFF(1,1)"}));
    board.MachEsJetzt();
    EXPECT_TRUE(Calls().empty());

    // OE falls: the drivers off first, then the word.
    board.Port().Pins[15]->SetValue(5.0L);
    oe.SetValue(0.0L);
    board.MachEsJetzt();
    // Pins 0 and 15 give 1 + 32768 = 32769. The word is still written while the outputs are off.
    EXPECT_EQ(Calls(), (Lines{"me8100DIOSetTristateON(1,1)", "me8100DOSetWord(1,1,32769)"}));
    board.SimStop();

    // The OE state carries over; the word memory does not.
    board.SimStart();
    board.MachEsJetzt();
    EXPECT_EQ(Calls(), (Lines{"me8100SetSinkSourceMode(1,1,1)", "me8100DOSetWord(1,1,32769)"}));
    board.SimStop();

    // An input port: a negative reading leaves the pins.
    TME8100 input;
    setenv("FAKE_ME8100_DI", "0x8001", 1);
    Calls();
    input.SimStart();
    input.MachEsJetzt();
    EXPECT_EQ(input.Port().GetPinsAsWord(), 0x8001);
    // The failed reading is told by its sign. Taken as a word it would set all sixteen pins.
    setenv("FAKE_ME8100_DI", "-1", 1);
    input.MachEsJetzt();
    EXPECT_EQ(input.Port().GetPinsAsWord(), 0x8001);
    input.SimStop();
    EXPECT_EQ(Calls(), (Lines{"me8100DIGetWord(0,0)", "me8100DIGetWord(0,0)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, ME8100DialogShowsTheModeOnlyForAnOutput) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Hosted hosted("TME8100");
    TME8100& board = hosted.driver<TME8100>();
    presenter.script = [&](TPropDialog& dialog) {
        TComboPropEditor* mode = ComboRow(dialog, "Modus");
        EXPECT_NE(mode, nullptr);
        if (mode == nullptr) return 2;
        EXPECT_EQ(mode->Items(), (Lines{"Sink", "Source"}));
        // The row exists from the beginning but is hidden, so the pointer fetched above stays
        // usable after the direction changes.
        EXPECT_FALSE(mode->Visible());
        ComboRow(dialog, "Richtung")->UserSelect(1);
        EXPECT_TRUE(mode->Visible());
        // The direction acts at once: the output enable pin is there while the dialog is still
        // open.
        EXPECT_EQ(board.Port().PinCount(), 17);
        ComboRow(dialog, "Port")->UserSelect(1);
        EXPECT_EQ(board.Port().Name, "ME-8100 Port B");
        mode->UserSelect(1);
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_EQ(board.Port().OutputMode, 1);
    EXPECT_EQ(hosted.hardware.Inputs.size(), 17u);
    EXPECT_EQ(hosted.hardware.Inputs[16]->PinLabel, "OE");

    presenter.script = [&](TPropDialog& dialog) {
        ComboRow(dialog, "Richtung")->UserSelect(0);
        EXPECT_FALSE(ComboRow(dialog, "Modus")->Visible());
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    // Turning back to an input removes the output enable pin again, leaving sixteen component
    // outputs.
    EXPECT_EQ(board.Port().PinCount(), 16);
    EXPECT_TRUE(hosted.hardware.Inputs.empty());
    EXPECT_EQ(hosted.hardware.Outputs.size(), 16u);
}

// ===================================================================================== 8254

TEST_F(MeilhausTest, Counter8254LoadsOnTheFallingEdge) {
    TME8254 counter;
    EXPECT_FALSE(MECounterLibraryLoaded(0));  // not loaded by the constructor
    counter.BaseAddress = 3;
    counter.Counter = 7;
    counter.Mode = 2;
    counter.Source = 1;
    // Hands the kind, board, counter, mode and source to the two ports, which make the library
    // calls with them.
    counter.UpdatePorts();
    TPin& start = *counter.LoadPort().Pins[0];
    TPin& load = *counter.LoadPort().Pins[1];
    setenv("FAKE_ME_CNT", "4711", 1);
    Calls();

    counter.SimStart();
    // The library is loaded by the first start, and the clock source is set once for the run.
    EXPECT_EQ(Calls(), (Lines{"ME1400 load", "me1400CntInitSrc(3,7,1)"}));
    EXPECT_EQ(TimedStep(counter), 10.0);
    EXPECT_EQ(Calls(), (Lines{"me1400CntRead(3,7)"}));
    EXPECT_EQ(counter.CountPort().Pins[0]->GetValue(), 4711.0L);

    // Low from the start: nothing until "|LD" has risen and fallen.
    struct Load {
        long double value;
        int loaded;
    };
    // The start value is kept within 0 to 65535 and rounded, with a half going to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    for (const Load l : {Load{-3.0L, 0}, Load{70000.0L, 65535}, Load{2.5L, 2}, Load{3.5L, 4}, Load{1234.4L, 1234}}) {
        start.SetValue(l.value);
        // The high level alone only arms the load, so this step just reads; the following fall
        // writes.
        load.SetValue(5.0L);
        counter.MachEsJetzt();
        load.SetValue(0.0L);
        counter.MachEsJetzt();
        // The first read belongs to the step with "|LD" high. In the falling step the write comes
        // before the read, so the count read there is already that of the newly loaded counter.
        EXPECT_EQ(Calls(), (Lines{"me1400CntRead(3,7)", "me1400CntWrite(3,7,0x2," + std::to_string(l.loaded) + ")",
                                  "me1400CntRead(3,7)"}))
            << double(l.value);
    }
    counter.SimStop();

    // "|LD" high at the start of a run, then low: one load.
    TME8254 me4600;
    me4600.Kind = 1;
    me4600.Mode = 2;
    me4600.UpdatePorts();
    me4600.LoadPort().Pins[0]->SetValue(100.0L);
    me4600.LoadPort().Pins[1]->SetValue(5.0L);
    me4600.SimStart();
    me4600.MachEsJetzt();
    me4600.LoadPort().Pins[1]->SetValue(0.0L);
    me4600.MachEsJetzt();
    me4600.MachEsJetzt();
    me4600.SimStop();
    // This library has its own code for mode 2, 0x50103, where the ME-1400 takes the plain number.
    // The third step finds "|LD" still low and loads nothing more, and no clock source is set for
    // this kind.
    EXPECT_EQ(Calls(), (Lines{"ME4000 load", "me4000CntRead(0,0)", "me4000CntWrite(0,0,0x50103,100)",
                              "me4000CntRead(0,0)", "me4000CntRead(0,0)"}));

    TME8254 me8100;
    me8100.Kind = 2;
    me8100.Counter = 29;
    me8100.Mode = 5;
    me8100.UpdatePorts();
    me8100.SimStart();
    me8100.LoadPort().Pins[1]->SetValue(5.0L);
    me8100.MachEsJetzt();
    me8100.LoadPort().Pins[1]->SetValue(0.0L);
    me8100.MachEsJetzt();
    me8100.SimStop();
    // The start value was never set, so 0 is loaded. This library takes the mode as its plain
    // number.
    EXPECT_EQ(Calls(), (Lines{"ME8100 load", "me8100CntRead(0,29)", "me8100CntWrite(0,29,0x5,0)",
                              "me8100CntRead(0,29)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MeilhausTest, Counter8254DialogWithoutLibraryCheck) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    // Set before the component is made, so that no library is within reach at any point of the
    // dialog.
    UseLibraries("none");
    Hosted hosted("TME8254");
    TME8254& counter = hosted.driver<TME8254>();
    counter.BaseAddress = 4;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(ComboRow(dialog, "Typ")->Items(), (Lines{"ME-1400", "ME-4600", "ME-8100"}));
        EXPECT_EQ(ComboRow(dialog, "Karte")->ItemIndex(), 4);
        EXPECT_EQ(ComboRow(dialog, "Z\xE4hler")->Items().size(), 30u);
        EXPECT_EQ(ComboRow(dialog, "Z\xE4hler")->Items()[29], "Z\xE4hler 29");
        EXPECT_EQ(ComboRow(dialog, "Modus")->Items()[5], "Modus 5");
        EXPECT_EQ(ComboRow(dialog, "Source")->Items(), (Lines{"SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"}));
        EXPECT_EQ(ComboRow(dialog, "Typ")->ComboWidth(), 135);
        ComboRow(dialog, "Typ")->UserSelect(2);
        ComboRow(dialog, "Z\xE4hler")->UserSelect(12);
        ComboRow(dialog, "Modus")->UserSelect(3);
        ComboRow(dialog, "Source")->UserSelect(3);
        return 1;
    };
    EXPECT_EQ(hosted.hardware.EditProperties(), 1);
    EXPECT_EQ(presenter.shown, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(counter.Kind, 2);
    // Accepting the dialog must also pass the values on to both ports, because they, and not the
    // board, talk to the library.
    EXPECT_EQ(counter.CountPort().Kind, 2);
    EXPECT_EQ(counter.LoadPort().Counter, 12);
    EXPECT_EQ(counter.LoadPort().Mode, 3);
    EXPECT_EQ(counter.Source, 3);
    // Each start without the library reports it.
    counter.SimStart();
    counter.MachEsJetzt();
    counter.SimStop();
    counter.SimStart();
    counter.SimStop();
    // Two starts, two warnings; the step between them adds none.
    EXPECT_EQ(messages, (Lines{"Meilhaus 8254-Z\xE4hler", "Meilhaus 8254-Z\xE4hler"}));
    EXPECT_TRUE(Calls().empty());
}

// ===================================================================================== libraries

// A board whose library is missing or incomplete: silent when made, one warning with the report
// caption at every start, the dialog not shown (ME-4600: after the warning all the same), no pin
// changed and no call.
TEST_F(MeilhausTest, MissingLibrariesAreReportedAndLeaveTheBoardsInert) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    struct Case {
        const char* cls;
        const char* report;
    };
    const Case cases[] = {{"TME4600", "ME4600"},
                          {"TME1400", "Meilhaus ME-1400 Port"},
                          {"TME1000", "Meilhaus ME-1000 Port"},
                          {"TME630", "ME630"},
                          {"TME94", "Meilhaus ME-94"},
                          {"TME96", "Meilhaus ME-96"},
                          {"TME8100", "Meilhaus ME-8100 Port"}};
    // "none" offers no library at all, and "partial" has libraries that lack entries. Both must
    // end in the same behaviour.
    for (const char* variant : {"none", "partial"}) {
        UseLibraries(variant);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant) + " " + c.cls);
            messages.clear();
            // The presenter serves all the cases, so its count starts anew for each.
            presenter.shown = 0;
            Hosted hosted(c.cls);
            TIOInterface& driver = *hosted.hardware.Driver;
            EXPECT_TRUE(messages.empty());
            for (auto& port : driver.SubPorts) {
                for (auto& pin : port->Pins) {
                    // A value no reading would give, set on inputs and outputs alike, so that a
                    // port that runs in spite of the missing library shows itself.
                    pin->SetValue(1.25L);
                    pin->Wired = true;
                }
            }
            for (int run = 0; run < 2; ++run) {
                driver.SimStart();
                driver.MachEsJetzt();
                driver.SimStop();
            }
            for (auto& port : driver.SubPorts) {
                for (auto& pin : port->Pins) EXPECT_EQ(pin->GetValue(), 1.25L) << pin->Label;
            }
            EXPECT_EQ(messages, (Lines{c.report, c.report}));
            const bool me4600 = std::string(c.cls) == "TME4600";
            EXPECT_EQ(hosted.hardware.EditProperties(), 2);
            EXPECT_EQ(presenter.shown, me4600 ? 1 : 0);
            // The two starts gave one warning each, and opening the dialog gives the third.
            EXPECT_EQ(messages.size(), 3u);
            const Lines calls = Calls();
            // The incomplete library is opened, found wanting and closed again; nothing is called.
            for (const std::string& call : calls) {
                // The space before "load" keeps the pattern from matching "unload", so both words
                // are searched for.
                EXPECT_TRUE(call.find(" load") != std::string::npos || call.find(" unload") != std::string::npos)
                    << call;
            }
        }
    }

    // In a running circuit: the warning at every start, the circuit runs on.
    UseLibraries("none");
    {
        messages.clear();
        Bench<TME630> bench;
        bench.h.Start();
        bench.h.Step(2);
        bench.h.Stop();
        bench.h.Start();
        bench.h.Stop();
        EXPECT_EQ(messages, (Lines{"ME630", "ME630"}));
        // The missing library must not stop the circuit: the probe has seen both steps.
        EXPECT_EQ(bench.probe->Steps, 2);
    }

    // Installed while the program runs: the next start loads it and the ports start.
    QTemporaryDir dir;
    // The folder is still empty here, so the first start has to fail before the library is copied
    // in.
    ASSERT_TRUE(dir.isValid());
    platform::SetVendorLibraryFolder(dir.path().toStdString());
    TME1400 board;
    messages.clear();
    board.SimStart();
    board.SimStop();
    EXPECT_EQ(messages, (Lines{"Meilhaus ME-1400 Port"}));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FakeFolder("full") + "/libME1400.so"), dir.path() + "/libME1400.so"));
    Calls();
    board.SimStart();
    // The start tries to load again and then sets the direction of port A, an input by default. An
    // attempt made only once would leave the board idle until the program is restarted.
    EXPECT_EQ(Calls(), (Lines{"ME1400 load", "me1400DIOSetPortDirection(0,0,0)"}));
    board.SimStop();
    // The count is still that of the first start, so the successful one added no warning.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MeilhausTest, BoardsShareOneLoadAndTheFiveLibrariesUnloadOnce) {
    {
        // Boards load their library when they are made; two of a kind here show that the second
        // one does not load it again.
        TME4600 a, b;
        TME630 c;
        TME94 d;
        TME1400 e, f;
        TME8100 g;
        TME1000 h;
        TME8254 counter;
        counter.Kind = 0;
        counter.UpdatePorts();
        counter.SimStart();  // the counter entries of "ME1400.dll" under a handle of their own
        counter.SimStop();
    }
    Lines loads = Calls();
    // The order of loading is of no interest, so the lines are sorted. Capitals sort before small
    // letters, which puts the counter's call last.
    std::sort(loads.begin(), loads.end());
    // "ME1400 load" appears once although two handles are open: the system maps a shared object a
    // single time and counts its users.
    EXPECT_EQ(loads, (Lines{"ME1000 load", "ME1400 load", "ME4000 load", "ME630 load", "ME8100 load", "ME9x load",
                            "me1400CntInitSrc(0,0,0)"}));
    // The counter still holds "ME1400.dll": its unload waits for the counter's.
    FreeMeilhausLibraries();
    // The second call finds nothing left to free and must not log a further unload.
    FreeMeilhausLibraries();
    Lines unloads = Calls();
    std::sort(unloads.begin(), unloads.end());
    EXPECT_EQ(unloads, (Lines{"ME4000 unload", "ME630 unload", "ME8100 unload", "ME9x unload"}));
    EXPECT_FALSE(ME1400LibraryLoaded());
    // The entry points are cleared with the library; a pointer left behind would lead into code
    // that may be gone.
    EXPECT_EQ(me1400::me1400DOSetByte, nullptr);
    EXPECT_TRUE(MECounterLibraryLoaded(0));
    EXPECT_NE(MECounterEntries(0).Read, nullptr);
    // The ME-1000 library is not among the five that FreeMeilhausLibraries releases.
    EXPECT_TRUE(ME1000LibraryLoaded());
    // This is the last user of the file, so only now is it really unloaded.
    MECounterLibrary(0).Unload();
    EXPECT_EQ(Calls(), (Lines{"ME1400 unload"}));
}

TEST_F(MeilhausTest, TheInterruptEntriesAreNotNeeded) {
    UseLibraries("noint");
    TME1400 me1400;
    TME8100 me8100;
    EXPECT_TRUE(ME1400LibraryLoaded());
    EXPECT_TRUE(ME8100LibraryLoaded());
    // These entries are optional: they stay null, and the library still counts as loaded. For
    // other entries a gap makes the whole library unusable, as with "partial".
    EXPECT_EQ(me1400::me1400EnableInt, nullptr);
    EXPECT_EQ(me8100::me8100DisableInt, nullptr);
    me1400.SimStart();
    me1400.SimStop();
    EXPECT_TRUE(messages.empty());
    // Needed before the change of folder: a library that is loaded stays as it is, and the missing
    // entries would stay null.
    UnloadEverything();
    UseLibraries("full");
    ASSERT_TRUE(LoadME1400Library());
    EXPECT_NE(me1400::me1400EnableInt, nullptr);
}

// ===================================================================================== records

TEST_F(MeilhausTest, RecordsRoundTripAndAFailedReadChangesNothing) {
    // Each board is given settings away from its defaults, where it has them, so that a field left
    // out of the record would make the copy differ.
    std::vector<std::unique_ptr<TIOInterface>> boards;
    {
        auto me4600 = std::make_unique<TME4600>();
        me4600->SetChannelCount(7);
        me4600->AInPort().Pins[6]->Option1 = 1;
        me4600->DPort(1).SetDirection(1);
        me4600->BaseAddress = 5;
        me4600->BuildPinTable();
        boards.push_back(std::move(me4600));
        auto me1400 = std::make_unique<TME1400>();
        me1400->Port().Configure('E', false);
        boards.push_back(std::move(me1400));
        auto me1000 = std::make_unique<TME1000>();
        me1000->Port().Configure('D', true);
        boards.push_back(std::move(me1000));
        auto me8100 = std::make_unique<TME8100>();
        me8100->Port().Configure('B', false);
        me8100->Port().OutputMode = 1;
        boards.push_back(std::move(me8100));
        auto counter = std::make_unique<TME8254>();
        counter->Kind = 2;
        counter->Counter = 17;
        counter->Mode = 4;
        counter->Source = 2;
        boards.push_back(std::move(counter));
        boards.push_back(std::make_unique<TME630>());
        boards.push_back(std::make_unique<TME96>());
    }
    for (auto& board : boards) {
        SCOPED_TRACE(board->ClassName());
        // The pin table has to match the settings made above before the record is written and
        // InputCount is compared.
        board->BuildPinTable();
        const QByteArray record = DriverRecord(*board);
        // Made from the class name, the way a stored component comes back, so each class must be
        // registered.
        std::unique_ptr<TPersistent> made = FindClass(board->ClassName()).Create();
        auto& copy = dynamic_cast<TIOInterface&>(*made);
        ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
        // Writing the copy again and comparing the bytes covers every stored field without naming
        // one.
        EXPECT_EQ(DriverRecord(copy), record);
        EXPECT_EQ(copy.InputCount, board->InputCount);

        // Every cut fails the read and leaves the board as it was.
        std::unique_ptr<TPersistent> fresh = FindClass(board->ClassName()).Create();
        auto& other = dynamic_cast<TIOInterface&>(*fresh);
        const QByteArray before = DriverRecord(other);
        // Cuts after the first byte, after a third, at the half and one byte before the end. The
        // last one matters most, since nearly everything has been read when the failure comes.
        for (qsizetype cut : {qsizetype{1}, record.size() / 3, record.size() / 2, record.size() - 1}) {
            EXPECT_THROW(ReadRecord(record.left(cut), [&](QIODevice* s, TReader& r) { other.readFromStream(s, r); }),
                         EReadError)
                << "cut at " << cut;
            // The reading must therefore gather all values first and take them over only once the
            // record is complete. The same object is used for all four cuts, so leftovers would
            // add up.
            EXPECT_EQ(DriverRecord(other), before);
        }
    }

    // The lettered ports store their letter as one character, the 8254 its four numbers.
    TME1400 me1400;
    me1400.Port().Configure('F', true);
    // The string is stored as a type byte 6, the length 1 and the letter. The literal is split
    // because "F" is a hexadecimal digit and would join the escape before it.
    EXPECT_TRUE(DriverRecord(me1400).endsWith(QByteArray("\x06\x01" "F", 3)));
    TME8254 counter;
    counter.Kind = 1;
    counter.Counter = 29;
    counter.Mode = 5;
    counter.Source = 3;
    const QByteArray tail = DriverRecord(counter).right(8);
    // Four pairs of a type byte 2 and a value: kind 1, counter 0x1D (29), mode 5 and source 3.
    EXPECT_EQ(tail, QByteArray("\x02\x01\x02\x1D\x02\x05\x02\x03", 8));

    // Values outside their range are refused.
    QByteArray bad = DriverRecord(counter);
    // The last byte of the record is the source, whose values run from 0 to 3, so 4 is the first
    // one out of range.
    bad[bad.size() - 1] = 4;  // clock source 4
    TME8254 target;
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), EReadError);
    EXPECT_EQ(target.Source, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
