// The LabJack U12 driver against a fake device control (tests/common/FakeActiveX.h) that fills in
// the by-reference arguments of its calls as the vendor's control does.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>

#include "common/FakeActiveX.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/text/TextUtils.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_LJackLM.h"
#include "hardware/boards/IO_LabJack_U12.h"
#include "platform/VendorLibrary.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using platform::ActiveXCall;

// The host plays the control, and the plain fields below are the readings it answers with. A test
// puts the host in force itself with a ScopedActiveXHost before it makes a driver; the tests that
// leave this out run the driver without a control.
class U12Test : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        // Only the caption is kept. The hook captures this fixture, so TearDown has to take it
        // away before the fixture goes.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        host.answer = [this](test::FakeActiveXCall& call) -> QVariant {
            switch (call.dispId) {
                // The first argument lands in the lowest byte: 0, 1, 2, 3 gives 0x03020100, and 0,
                // 4, 0, 0 gives 4 << 8. The exchange test looks for these packed values in
                // arguments 6 and 7 of AISample.
                case U12DispId::MakeList:
                    // Packs four small numbers into one.
                    return call.args[0].toInt() | call.args[1].toInt() << 8 | call.args[2].toInt() << 16 |
                           call.args[3].toInt() << 24;
                case U12DispId::AISample: {
                    if (fails) throw platform::ActiveXError("unplugged");
                    ++samples;
                    // Each reading tells where it came from: call n answers n * 10 + i for voltage
                    // i, so the second call gives 20, 21, 22, 23. A call that throws is not
                    // counted.
                    for (int i = 0; i < 4; ++i) call.args[10 + i] = QVariant(float(samples * 10 + i));
                    call.args[9] = 0;
                    return 0;
                }
                case U12DispId::DigitalIO:
                    if (fails) throw platform::ActiveXError("unplugged");
                    // The reply overwrites the arguments that carried the outputs in. The exchange
                    // test expects 0x0002 at index 4 although 0x8001 is written here, so it relies
                    // on the log keeping the arguments as they were sent.
                    call.args[4] = readD;
                    call.args[5] = readIO;
                    call.args[8] = counter;
                    return 0;
                default:
                    return {};
            }
        };
    }
    void TearDown() override {
        SetDriverMessageHook(nullptr);
        HardwareTest::TearDown();
    }

    // The log grows until host.log.Take() empties it, so these counts add up over all exchanges
    // since the last Take.
    std::vector<test::FakeActiveXRecord> Calls(int dispId) { return host.log.With(dispId); }

    test::FakeActiveXHost host;
    std::vector<std::string> messages;
    int samples = 0;
    int readD = 0;
    int readIO = 0;
    double counter = 0.0;
    // Makes both exchange calls throw, as a control does whose device is gone; MakeList still
    // answers.
    bool fails = false;
};

TEST_F(U12Test, PortsPinsAndNames) {
    platform::ScopedActiveXHost scoped(host);
    TLabJack_U12 u12;
    // The constructor already asks for the control by its class id, so the host must be in force
    // before it, but it calls nothing on the control yet.
    EXPECT_EQ(host.classIds.back(), "{E46BCC05-8469-11D5-B00B-00008654A834}");
    EXPECT_TRUE(host.log.calls.empty());
    EXPECT_EQ(u12.InputCount, 44);
    EXPECT_EQ(u12.HelpContext, 18820);
    EXPECT_EQ(u12.Praefix(), "LJ");
    EXPECT_EQ(u12.SubPorts.size(), 10u);
    EXPECT_EQ(u12.AIn().Pins[3]->Description, "Analog IN3");
    EXPECT_TRUE(u12.AIn().Pins[2]->RangeEditable);
    // A range belongs to a pair of inputs, so it is edited at the even pin and the odd pin only
    // follows.
    EXPECT_FALSE(u12.AIn().Pins[3]->RangeEditable);
    EXPECT_EQ(u12.Lines(4).Name, "Richtung DIO0..DIO3 (Low=Ausgang)");
    EXPECT_EQ(u12.Lines(7).Pins[15]->Label, "DD15");
    EXPECT_EQ(u12.ControlPort().Pins[0]->Label, "/RES");
    EXPECT_EQ(u12.Counter().Pins[0]->Description, "Z\xE4hlerstand");
    // The texts are chosen while a driver is made, so a second one is needed to see the French
    // names. The index is shared by the whole program and goes back to 0 at the end.
    SetLanguageIndex(2);
    TLabJack_U12 french;
    EXPECT_EQ(french.Lines(7).Name, "Direction DD0..DD15 (Low=Output)");
    EXPECT_EQ(french.ControlPort().Name, "Commande");
    EXPECT_EQ(french.AOut().Pins[1]->Description, "Analogique OUT1");
    SetLanguageIndex(0);
}

TEST_F(U12Test, OneExchangeAtMostEvery100ms) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TLabJack_U12> bench;
    bench.h.Start();
    // The lists for the run.
    ASSERT_EQ(Calls(U12DispId::MakeList).size(), 4u);
    EXPECT_EQ(Calls(U12DispId::MakeList)[2].args, (QVariantList{8, 9, 10, 11}));
    host.log.Take();
    // 110 ms after the start the first exchange is due. The step 50 ms later is too early, and
    // another 51 ms make 101 ms since that exchange, enough for the second one.
    clock.AdvanceMs(110);
    bench.h.Step();
    clock.AdvanceMs(50);
    bench.h.Step();
    EXPECT_EQ(Calls(U12DispId::DigitalIO).size(), 1u);
    // One exchange is a single DigitalIO call and three AISample calls, one for each list of four
    // channels.
    EXPECT_EQ(Calls(U12DispId::AISample).size(), 3u);
    clock.AdvanceMs(51);
    bench.h.Step();
    EXPECT_EQ(Calls(U12DispId::DigitalIO).size(), 2u);
    bench.h.Stop();
}

TEST_F(U12Test, ExchangeCarriesDirectionsOutputsAndResults) {
    platform::ScopedActiveXHost scoped(host);
    Bench<TLabJack_U12> bench;
    TLabJack_U12& u12 = bench.driver();
    // Pair 1 (AI2, AI3) differential on range choice 4.
    u12.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kModeOption] = 1;
    u12.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kRangeOption] = 4;
    u12.BaseAddress = 7;
    bench.Set("DIO0", 5.0L);  // DIO1..3 low: outputs
    // A high direction line means input and clears its bit in the output mask: DD15 alone high
    // leaves 0x7FFF, and DIO0 alone high leaves 14.
    bench.Set("DD15", 5.0L);
    bench.Set("IO2", 5.0L);
    bench.Set("DO1", 5.0L);
    bench.Set("AO0", 7.0L);  // limited to the pin's 5 V
    bench.Set("AO1", 1.5L);
    bench.Set("/RES", 0.0L);  // active low
    bench.Set("LED", 0.0L);
    readD = 0x8001;
    readIO = 0x4;
    counter = 1234.0;
    bench.h.Start();
    // The fourth list holds the range choices of the four pairs; the 4 of pair 1 stands at index
    // 1, matching channel 9 in the list 8, 9, 10, 11.
    EXPECT_EQ(Calls(U12DispId::MakeList)[3].args, (QVariantList{0, 4, 0, 0}));
    host.log.Take();
    clock.AdvanceMs(101);
    bench.h.Step();
    const auto io = Calls(U12DispId::DigitalIO);
    ASSERT_EQ(io.size(), 1u);
    EXPECT_TRUE(io[0].byRef);
    // In order: the local ID, the two direction masks, DO1 as bit 1, IO2 as bit 2. The 1 at index
    // 7 is the counter reset, asked for because /RES is low, and the 7 V set on AO0 arrives as 5
    // V.
    EXPECT_EQ(io[0].args, (QVariantList{7, 0, 0x7FFF, 14, 0x0002, 0x0004, 1, 1, 0.0, QVariant(5.0f), QVariant(1.5f)}));
    const auto ai = Calls(U12DispId::AISample);
    ASSERT_EQ(ai.size(), 3u);
    const int pairs = 8 | 9 << 8 | 10 << 16 | 11 << 24;
    EXPECT_EQ(ai[0].args, (QVariantList{7, 0, 0, 0, 0, 4, 0x03020100, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ai[2].args[6], pairs);
    EXPECT_EQ(ai[2].args[7], 4 << 8);
    // Single-ended readings from the first two calls; pair 1 from voltage 1 of the third.
    bench.h.Step();  // the probe reads what the exchange set
    EXPECT_EQ(bench.Read("AI0"), 10.0L);
    EXPECT_EQ(bench.Read("AI1"), 11.0L);
    // The third call answers 30 to 33 for channels 8 to 11. Pair 1 is its voltage 1, so both pins
    // of the pair show 31, while AI5 is voltage 1 of the second call.
    EXPECT_EQ(bench.Read("AI2"), 31.0L);
    EXPECT_EQ(bench.Read("AI3"), 31.0L);
    EXPECT_EQ(bench.Read("AI5"), 21.0L);
    EXPECT_EQ(bench.Read("DI0"), 5.0L);
    EXPECT_EQ(bench.Read("DI15"), 5.0L);
    EXPECT_EQ(bench.Read("DI1"), 0.0L);
    EXPECT_EQ(bench.Read("IO2"), 5.0L);
    EXPECT_EQ(bench.Read("CNT"), 1234.0L);

    // An error of the control ends the exchange; the next one goes again.
    fails = true;
    clock.AdvanceMs(101);
    EXPECT_NO_THROW(bench.h.Step());
    fails = false;
    clock.AdvanceMs(101);
    bench.h.Step();
    // The failed call is logged too: the first exchange, the failed one and the one after it make
    // three.
    EXPECT_EQ(Calls(U12DispId::DigitalIO).size(), 3u);
    bench.h.Stop();
}

TEST_F(U12Test, ChannelDialogSetsModeAndRange) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TLabJack_U12> bench;
    TLabJack_U12& u12 = bench.driver();
    // The script runs for two dialogs, one inside the other: the range button pressed in the
    // property dialog opens the channel dialog, which calls this same script again and is told
    // apart by its caption.
    presenter.script = [&](TPropDialog& dialog) {
        if (dialog.Caption == "Analog IN4") {
            EXPECT_FALSE(dialog.PinBtnVisible);
            auto* rangeRow = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
            auto* modeRow = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Modus"));
            TComboPropEditor* range = rangeRow ? &rangeRow->ComboEditor() : nullptr;
            TComboPropEditor* mode = modeRow ? &modeRow->ComboEditor() : nullptr;
            EXPECT_NE(range, nullptr);
            EXPECT_NE(mode, nullptr);
            // A lambda that returns an int cannot use ASSERT, so a row that was not found cancels
            // the dialog before a null pointer is used.
            if (range == nullptr || mode == nullptr) return 2;
            EXPECT_EQ(range->Items(), U12RangeNames());
            range->UserSelect(4);  // "+/- 2,5 V"
            mode->UserSelect(1);
            return 1;
        }
        auto* id = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Local ID (LJControlPanel)"));
        EXPECT_NE(id, nullptr);
        if (id == nullptr) return 2;
        EXPECT_EQ(id->EditEditor().Text(), "0");
        // The range button on AI4.
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        PinEdit().OnPinSettings(*u12.AIn().Pins[4]);
        // The channel dialog must leave the shared pin editor still tied to the outer dialog, or
        // the button would work only once.
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        id->EditEditor().SetText("12");
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(presenter.shown, 2);
    EXPECT_EQ(u12.BaseAddress, 12);
    EXPECT_EQ(u12.Counter().BaseAddress, 12);
    const TPin& ai4 = *u12.AIn().Pins[4];
    EXPECT_EQ(ai4.RangeMin, -2.5L);
    EXPECT_EQ(ai4.RangeMax, 2.5L);
    EXPECT_EQ(ai4.Options[TLabJack_U12_AInPort::kModeOption], 1);
    EXPECT_EQ(ai4.Options[TLabJack_U12_AInPort::kRangeOption], 4);

    // A local ID that is no number changes nothing.
    presenter.script = [&](TPropDialog& dialog) {
        dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Local ID (LJControlPanel)"))->EditEditor().SetText("1z");
        return 1;
    };
    // The conversion error leaves EditProperties itself, and the ID accepted before, 12, stays in
    // place.
    EXPECT_THROW(bench.hardware->EditProperties(), EConvertError);
    EXPECT_EQ(u12.BaseAddress, 12);
    EXPECT_TRUE(messages.empty());
}

TEST_F(U12Test, LoadingMakesRangesSymmetricAndOnlyEvenPinsEditable) {
    TLabJack_U12 stored;
    // A range of 0 to 4 V cannot be kept, as the inputs measure both ways: loading makes it -4 to
    // 4 V from the upper limit. The editable flag set on the odd pin is likewise corrected.
    stored.AIn().Pins[1]->RangeMin = 0.0L;
    stored.AIn().Pins[1]->RangeMax = 4.0L;
    stored.AIn().Pins[1]->RangeEditable = true;
    stored.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kRangeOption] = 6;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    TLabJack_U12 loaded;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(loaded.AIn().Pins[1]->RangeMin, -4.0L);
    EXPECT_FALSE(loaded.AIn().Pins[1]->RangeEditable);
    EXPECT_TRUE(loaded.AIn().Pins[6]->RangeEditable);
    EXPECT_EQ(loaded.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kRangeOption], 6);

    QTemporaryDir dir;
    TIniFile ini(dir.path() + "/HARDWARE.INI", false);
    loaded.BaseAddress = 0x2A;
    loaded.WriteSettings(ini, "HW3");
    // The local ID is stored as four hexadecimal digits under "Device", and reading it back passes
    // it on to the ports.
    EXPECT_EQ(ini.ReadString("HW3", "Device", ""), "002A");
    TLabJack_U12 other;
    other.ReadSettings(ini, "HW3");
    EXPECT_EQ(other.BaseAddress, 0x2A);
    EXPECT_EQ(other.AIn().BaseAddress, 0x2A);
}

TEST_F(U12Test, WithoutControlItWarnsOpensItsDialogAndStaysIdle) {
    // This hook also captures the fixture, and TearDown does not clear it, so the test does so at
    // its end.
    platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TLabJack_U12> bench;
    presenter.script = [&](TPropDialog&) {
        // The warning has to be out before the dialog appears.
        EXPECT_EQ(messages, std::vector<std::string>{"LabJack U12"});
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(presenter.shown, 1);
    bench.driver().Counter().Pins[0]->SetValue(3.0L);
    bench.h.Start();
    clock.AdvanceMs(200);
    bench.h.Step();
    EXPECT_EQ(bench.driver().Counter().Pins[0]->Value, 0.0L);  // cleared at the start, nothing read
    // Nor is LabJack's library there: the start says so.
    EXPECT_EQ(messages, (std::vector<std::string>{"LabJack U12", "LabJack U12"}));
    bench.h.Stop();
    platform::SetMissingLibraryHook(nullptr);
    TLabJack_U12 plain;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { plain.writeToStream(s, w); });
    TLabJack_U12 copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);
}

// Where no device control can be made, LabJack's C library carries the same exchange.
TEST_F(U12Test, WithoutControlLabJacksLibraryCarriesTheExchange) {
    platform::SetVendorLibraryFolder(NEMRIX_LABJACK_U12_FAKE_DIR);
    FakeLibraryLog log;
    setenv("FAKE_LJ_D", "32769", 1);
    setenv("FAKE_LJ_IO", "4", 1);
    setenv("FAKE_LJ_COUNT", "1234", 1);
    {
        Bench<TLabJack_U12> bench;
        TLabJack_U12& u12 = bench.driver();
        u12.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kModeOption] = 1;
        u12.AIn().Pins[2]->Options[TLabJack_U12_AInPort::kRangeOption] = 4;
        u12.BaseAddress = 7;
        bench.Set("DIO0", 5.0L);
        bench.Set("DO1", 5.0L);
        bench.Set("AO1", 1.5L);
        // /RES and LED are high here, the reverse of the test with the control: no counter reset
        // (the 0 at index 7 of AOUpdate) and the LED on (the 1 at index 4 of AISample).
        bench.Set("/RES", 5.0L);
        bench.Set("LED", 5.0L);
        bench.h.Start();
        EXPECT_TRUE(messages.empty());
        clock.AdvanceMs(101);
        bench.h.Step();
        // No time passes before this step, so it makes no second exchange; it only lets the probe
        // see the values.
        bench.h.Step();
        EXPECT_EQ(log.Calls(), (std::vector<std::string>{
                                   "AOUpdate(7,0,65535,14,2,0,1,0,0.00,1.50)",
                                   "AISample(7,0,0,0,1,4,0 1 2 3,0 0 0 0,0)",
                                   "AISample(7,0,0,0,1,4,4 5 6 7,0 0 0 0,0)",
                                   "AISample(7,0,0,0,1,4,8 9 10 11,0 4 0 0,0)",
                               }));
        EXPECT_EQ(bench.Read("AI1"), 1.0L);
        EXPECT_EQ(bench.Read("AI5"), 5.0L);
        // The library answers the channel number plus a tenth of the range choice: channel 9 with
        // choice 4 gives 9.4, channel 5 with choice 0 gives 5.0.
        EXPECT_FLOAT_EQ(static_cast<float>(bench.Read("AI2")), 9.4f);  // pair 8, range choice 4
        EXPECT_EQ(bench.Read("DI0"), 5.0L);
        EXPECT_EQ(bench.Read("DI15"), 5.0L);
        EXPECT_EQ(bench.Read("IO2"), 5.0L);
        EXPECT_EQ(bench.Read("CNT"), 1234.0L);
        // An error of the library ends that exchange only.
        setenv("FAKE_LJ_ERROR", "2", 1);
        clock.AdvanceMs(101);
        EXPECT_NO_THROW(bench.h.Step());
        // Calls() hands over only what is new since it was last asked. AOUpdate comes first and
        // fails, so no AISample follows.
        EXPECT_EQ(log.Calls().size(), 1u);
        unsetenv("FAKE_LJ_ERROR");
        bench.h.Stop();
    }
    for (const char* name : {"FAKE_LJ_D", "FAKE_LJ_IO", "FAKE_LJ_COUNT"}) unsetenv(name);
    // The bench is gone by now, so no driver uses the library any more. Left loaded, it would
    // still be there for a later test that expects none.
    LJackLMLibrary().Unload();
    platform::SetVendorLibraryFolder("");
}

}  // namespace
}  // namespace nemrix::hwtest
