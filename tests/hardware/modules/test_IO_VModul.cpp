// The Kolter VModul-I/O, VModul-I/O-USB and USB-PROTO drivers against a module model on the modem
// lines, and against a real pseudo-terminal for opening, writing and closing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/PtyPeer.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/modules/IO_VModul.h"
#include "hardware/modules/ModuleDrivers.h"
#include "hardware/modules/PortCardFixture.h"
#include "hardware/modules/VModulModel.h"

namespace nemrix::hwtest {
namespace {

// The 16 output labels set from a pattern.
template <class Driver>
void SetPattern(Bench<Driver>& bench, const char* prefix, uint16_t pattern) {
    // Bit n - 1 belongs to label n, and all 16 labels are set each time, so no level of an earlier
    // pattern remains. 0x8001 puts 5 V on numbers 1 and 16 only.
    for (int n = 1; n <= 16; ++n) bench.Set(prefix + std::to_string(n), ((pattern >> (n - 1)) & 1u) ? 5.0L : 0.0L);
}

TEST_F(VModulTest, IdentityPortsAndPinsInEveryLanguage) {
    struct Case {
        int language;
        std::unique_ptr<TVModul> driver;
        const char* praefix;
        const char* bibo;
        const char* caption;
        const char* outPort;
        const char* inPort;
        const char* outPin16;
        const char* outLabel;
        const char* inPin1;
    };
    std::vector<Case> cases;
    auto add = [&](int language, auto make, const char* praefix, const char* bibo, const char* caption,
                   const char* outPort, const char* inPort, const char* outPin16, const char* outLabel,
                   const char* inPin1) {
        // The language has to be set before make() runs, because the port and pin names are taken
        // from it when the driver is built.
        SetLanguageIndex(language);
        cases.push_back({language, make(), praefix, bibo, caption, outPort, inPort, outPin16, outLabel, inPin1});
    };
    auto rs232 = [] { return std::make_unique<TVModul>(); };
    // The explicit base pointer gives all three makers the same return type, which Case::driver
    // needs.
    auto usb = [] { return std::unique_ptr<TVModul>(new TVModulUSB()); };
    auto proto = [] { return std::unique_ptr<TVModul>(new TxcomUSB()); };
    add(0, rs232, "VModul", "Kolter\rVModul-I/O", "Kolter VModul-I/O (RS232)", "Relais", "Optoeing\xE4nge",
        "Relais 16", "R16", "Eingang 1");
    add(1, rs232, "VModul", "Kolter\rVModul-I/O", "Kolter VModul-I/O (RS232)", "Relays", "Opto inputs", "Relay 16",
        "R16", "Input 1");
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows; the
    // next letter e would become part of the number.
    add(2, rs232, "VModul", "Kolter\rVModul-I/O", "Kolter VModul-I/O (RS232)", "Relais", "Entr\xE9" "es Opto",
        "Relais 16", "R16", "Entr\xE9" "e 1");
    add(0, usb, "VM", "Kolter\rVModul-I/O-USB", "Kolter VModul-I/O-USB", "Relais des VModul-I/O",
        "Opto-Eing\xE4nge des VModul-I/O", "Relais 16", "R16", "Eingang 1");
    add(1, usb, "VM", "Kolter\rVModul-I/O-USB", "Kolter VModul-I/O-USB", "VModul relays", "VModul inputs",
        "Relay 16", "R16", "Input 1");
    add(2, usb, "VM", "Kolter\rVModul-I/O-USB", "Kolter VModul-I/O-USB", "Relais VModul", "Entr\xE9" "es VModul",
        "Relais 16", "R16", "Entr\xE9" "e 1");
    add(0, proto, "Proto", "Kolter\rUSB-PROTO", "Kolter USB-Proto", "TTL-Ausg\xE4nge", "TTL-Eing\xE4nge",
        "Ausgang 16", "O16", "Eingang 1");
    add(1, proto, "Proto", "Kolter\rUSB-PROTO", "Kolter USB-Proto", "TTL outputs", "TTL inputs", "Output 16", "O16",
        "Input 1");
    add(2, proto, "Proto", "Kolter\rUSB-PROTO", "Kolter USB-Proto", "Sorties TTL", "Entr\xE9" "es TTL", "Sortie 16",
        "O16", "Entr\xE9" "e 1");
    // All checks run under language 0, so they also show that a driver keeps the names of the
    // language it was built in.
    SetLanguageIndex(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.praefix) + " language " + std::to_string(c.language));
        EXPECT_EQ(c.driver->Praefix(), c.praefix);
        EXPECT_EQ(c.driver->BiboName(), c.bibo);
        EXPECT_EQ(c.driver->Beschriftung(), c.caption);
        EXPECT_EQ(c.driver->OutPort().Name, c.outPort);
        EXPECT_EQ(c.driver->InPort().Name, c.inPort);
        ASSERT_EQ(c.driver->OutPort().Pins.size(), 16u);
        ASSERT_EQ(c.driver->InPort().Pins.size(), 16u);
        EXPECT_EQ(c.driver->OutPort().Pins[15]->Description, c.outPin16);
        EXPECT_EQ(c.driver->OutPort().Pins[15]->Label, c.outLabel);
        EXPECT_EQ(c.driver->InPort().Pins[0]->Description, c.inPin1);
        EXPECT_EQ(c.driver->InPort().Pins[0]->Label, "I1");
        EXPECT_EQ(c.driver->InputCount, 16);
        EXPECT_EQ(c.driver->BaseAddress, 0);
    }
}

TEST_F(VModulTest, NoComPortOpensNothingAndLeavesThePins) {
    Bench<TVModul> bench;
    SetPattern(bench, "R", 0x8001);
    bench.h.Start();
    // Set by hand as a marker: a step that read the inputs would overwrite it, since the model's
    // inputs are not set here.
    bench.driver().InPort().Pins[2]->SetValue(5.0L);
    // Far beyond the input interval, so only the missing COM port can be the reason that nothing
    // is read.
    clock.AdvanceMs(100);
    bench.h.Step(3);
    EXPECT_EQ(model.opens, 0);
    EXPECT_TRUE(model.events.empty());
    EXPECT_EQ(bench.Read("I3"), 5.0L);
}

TEST_F(VModulTest, Rs232TransferShiftsTheWordUnderRtsWhileTheBoardSteps) {
    Bench<TVModul> bench;
    OnCom(bench);
    bench.h.Start();
    EXPECT_EQ(model.opens, 1);
    EXPECT_EQ(model.setStates, 0);  // no line settings on RS232

    // R1 alone is the pattern every run starts from: nothing is sent.
    SetPattern(bench, "R", 0x0001);
    bench.h.Step();
    EXPECT_TRUE(model.frames.empty());

    SetPattern(bench, "R", 0x8001);
    // stepsAt holds one entry per event, so both lists have to be cleared together or their
    // indexes no longer match.
    model.events.clear();
    model.stepsAt.clear();
    const int stepsBefore = bench.probe->Steps;
    const int64_t before = clock.PerformanceCounter();
    bench.h.Step();
    // The counter runs in nanoseconds; dividing by 1e6 gives milliseconds.
    const double ms = static_cast<double>(clock.PerformanceCounter() - before) / 1e6;

    std::vector<std::string> expected = {"R+"};
    // Each bit puts its level on the data line and then pulses the clock low, high, low. With RTS
    // around the whole word that makes 1 + 16 * 4 + 1 = 66 events.
    for (int i = 0; i < 16; ++i) {
        expected.push_back(i == 0 || i == 15 ? "D+" : "D-");
        expected.insert(expected.end(), {"B-", "B+", "B-"});
    }
    expected.push_back("R-");
    EXPECT_EQ(model.EventsFrom("R+", expected.size()), expected);
    ASSERT_EQ(model.frames.size(), 1u);
    EXPECT_EQ(model.frames[0], 0x8001u);
    EXPECT_EQ(model.frameLengths[0], 16);
    EXPECT_GE(ms, 70.0);
    // The board kept stepping during the waits, and no nested step started a second transfer.
    EXPECT_GT(model.stepsAt[expected.size() - 1], stepsBefore + 16);
    // The waits step the board, and with it this driver, in the middle of a transfer. A second R+
    // would mean that such a nested step had begun a word inside the word.
    EXPECT_EQ(model.Count("R+"), 1);

    // The same pattern is not sent again; a changed one is.
    bench.h.Step();
    EXPECT_EQ(model.frames.size(), 1u);
    SetPattern(bench, "R", 0x00F0);
    bench.h.Step();
    ASSERT_EQ(model.frames.size(), 2u);
    // 0x8001 reads the same from both ends and cannot reveal a reversed bit order; 0x00F0 would
    // arrive as 0x0F00.
    EXPECT_EQ(model.frames[1], 0x00F0u);
}

TEST_F(VModulTest, Rs232InputsAreReadWhenMoreThanTenMillisecondsPassed) {
    Bench<TVModul> bench;
    OnCom(bench);
    // Bits 0 and 2, so I1 and I3 have to read 5 V.
    model.inputs = 0x0005;
    bench.h.Start();
    clock.AdvanceMs(20);
    bench.h.Step();
    ASSERT_EQ(model.loads, 1);
    // The load pulse: RTS off, DTR on, DTR off; then sixteen clocks.
    EXPECT_EQ(model.EventsFrom("D+", 2), (std::vector<std::string>{"D+", "D-"}));
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(bench.Read("I" + std::to_string(n)), n == 1 || n == 3 ? 5.0L : 0.0L) << n;
    }

    struct Case {
        int64_t advanceMs;
        int loads;
    };
    // The times add up from the last read: after 0 and 9 ms nothing is due, and 9 + 3 = 12 ms is
    // past the limit of ten.
    const Case cases[] = {{0, 1}, {9, 1}, {3, 2}};
    for (const Case& c : cases) {
        clock.AdvanceMs(c.advanceMs);
        bench.h.Step();
        EXPECT_EQ(model.loads, c.loads) << "after " << c.advanceMs << " ms";
    }
}

TEST_F(VModulTest, UsbRunStartSetsTheLineAndResetsTheModuleWithoutStepping) {
    Bench<TVModulUSB> bench;
    OnCom(bench);
    // Every field starts with a value other than the one expected below, so a setting the driver
    // forgot to write would show.
    model.state.baudRate = 9600;
    model.state.byteSize = 8;
    model.state.parity = 2;
    model.state.stopBits = 2;
    model.state.flags = 0x3011;
    const int64_t before = clock.PerformanceCounter();
    bench.h.Start();
    EXPECT_GE(static_cast<double>(clock.PerformanceCounter() - before) / 1e6, 29.0);
    EXPECT_EQ(model.setStates, 1);
    EXPECT_EQ(model.state.baudRate, 256000u);
    EXPECT_EQ(model.state.byteSize, 7);
    EXPECT_EQ(model.state.parity, 0);
    EXPECT_EQ(model.state.stopBits, 0);
    EXPECT_EQ(model.state.flags, 0u);

    std::vector<std::string> reset = {"B-", "D-", "R-"};
    // After the three lines are lowered come eight RTS pulses with DTR kept low, 3 + 8 * 4 = 35
    // events in all.
    for (int i = 0; i < 8; ++i) reset.insert(reset.end(), {"D-", "R+", "D-", "R-"});
    EXPECT_EQ(model.events, reset);
    // A step count of 0 at each event shows that the waits of the run start do not step the board,
    // unlike those of the RS232 transfer.
    for (int steps : model.stepsAt) EXPECT_EQ(steps, 0);
}

TEST_F(VModulTest, UsbClocksAreWrittenZeroBytesAndProtoOutputsGiveTheSameWords) {
    // Shared by both USB drivers, which differ here only in the label prefix. A failed ASSERT
    // leaves just this lambda, so the caller still stops its bench.
    auto transfer = [this](auto& bench, const char* prefix) {
        OnCom(bench);
        bench.h.Start();
        model.events.clear();
        SetPattern(bench, prefix, 0x8001);
        bench.h.Step();
        ASSERT_EQ(model.frames.size(), 1u);
        EXPECT_EQ(model.frames[0], 0x8001u);
        EXPECT_EQ(model.Count("B+"), 0);
        EXPECT_EQ(model.nonZeroWrites, 0);
        std::vector<std::string> expected = {"R+"};
        // On USB the clock pulse is a written zero byte in place of raising the break line, so a
        // bit takes three events and the word 1 + 16 * 3 + 1 = 50.
        for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {i == 0 || i == 15 ? "D+" : "D-", "B-", "W"});
        expected.push_back("R-");
        EXPECT_EQ(model.EventsFrom("R+", expected.size()), expected);
    };
    {
        SCOPED_TRACE("VModul-I/O-USB");
        Bench<TVModulUSB> bench;
        transfer(bench, "R");
        bench.h.Stop();
    }
    // Frames, counters and events start afresh, otherwise the check for exactly one frame would
    // count the word of the first driver.
    model = {};
    {
        SCOPED_TRACE("USB-PROTO");
        Bench<TxcomUSB> bench;
        transfer(bench, "O");
        bench.h.Stop();
    }
}

TEST_F(VModulTest, UsbInputsEverySixteenMillisecondsAndAWrappedTickRestartsTheInterval) {
    Bench<TVModulUSB> bench;
    OnCom(bench);
    model.inputs = 0x8002;
    SetPattern(bench, "R", 0x0001);  // the run's starting pattern: no output transfer
    bench.h.Start();
    bench.h.Step();
    ASSERT_EQ(model.loads, 1);
    // One written byte per input bit. An output transfer in the same step would have added 16
    // more.
    EXPECT_EQ(model.Count("W"), 16);
    EXPECT_EQ(bench.Read("I2"), 5.0L);
    EXPECT_EQ(bench.Read("I16"), 5.0L);
    EXPECT_EQ(bench.Read("I1"), 0.0L);

    struct Case {
        int64_t advanceMs;
        int loads;
    };
    // Here the read is due as soon as 15 + 1 = 16 ms are reached, while the RS232 driver waits
    // until its limit is exceeded.
    const Case cases[] = {{0, 1}, {15, 1}, {1, 2}};
    for (const Case& c : cases) {
        clock.AdvanceMs(c.advanceMs);
        bench.h.Step();
        EXPECT_EQ(model.loads, c.loads) << "after " << c.advanceMs << " ms";
    }

    // A last read ahead of the tick count (the counter wrapped) restarts the interval.
    bench.driver().InPort().LastRead = clock.TickCount() + 100000;
    // This step reads nothing but moves the last read back to the present. Without that the inputs
    // would stay frozen until the clock had caught up 100000 ticks.
    bench.h.Step();
    EXPECT_EQ(model.loads, 2);
    clock.AdvanceMs(16);
    bench.h.Step();
    EXPECT_EQ(model.loads, 3);
}

TEST_F(VModulTest, EveryRunStartsFromPatternOneAndStopClosesThePort) {
    Bench<TVModul> bench;
    OnCom(bench);
    SetPattern(bench, "R", 0x0003);
    bench.h.Start();
    bench.h.Step();
    ASSERT_EQ(model.frames.size(), 1u);
    bench.h.Stop();
    EXPECT_EQ(bench.driver().Device(), nullptr);
    bench.h.Start();
    EXPECT_EQ(model.opens, 2);
    bench.h.Step();
    ASSERT_EQ(model.frames.size(), 2u);
    // The pattern is the one the first run sent last. It goes out again because each run compares
    // with pattern 1, not with the previous run's word.
    EXPECT_EQ(model.frames[1], 0x0003u);
}

TEST_F(VModulTest, PropertyRowSettingsAndRecord) {
    TVModul driver;
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    driver.CreateConfigDialog();
    driver.getKonfigData();
    TProp* row = FindRow(driver.ConfigPage(), "COM");
    ASSERT_NE(row, nullptr);
    // "Kein" at index 0 and COM 1 to 99 behind it make the list index equal to the COM number,
    // with 0 for no port.
    ASSERT_EQ(driver.ComList.size(), 100u);
    EXPECT_EQ(driver.ComList.front(), "Kein");
    EXPECT_EQ(driver.ComList.back(), "COM 99");
    // Sets the chosen index directly instead of through the row; ApplyConfig then has to carry it
    // to the driver and to its ports.
    driver.SelectedBoard = kCom;
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.BaseAddress, kCom);
    EXPECT_EQ(driver.InPort().BaseAddress, kCom);
    EXPECT_EQ(model.opens, 1);  // the clear opened the port around it
    EXPECT_EQ(driver.Device(), nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HW.INI").toStdString());
    driver.WriteSettings(ini, "VModul1");
    EXPECT_EQ(ini.ReadString("VModul1", "Name", ""), "VModul-I/O");
    EXPECT_EQ(ini.ReadInteger("VModul1", "COM", -1), kCom);
    // Another driver type reads the section on purpose: the COM entry is found although the stored
    // name belongs to the RS232 module.
    TVModulUSB other;
    other.ReadSettings(ini, "VModul1");
    EXPECT_EQ(other.BaseAddress, kCom);
    EXPECT_EQ(other.OutPort().BaseAddress, kCom);

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TVModul read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.BaseAddress, kCom);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), record);
}

// Uses a pseudo-terminal in place of the module model, so only bytes can be observed here, not the
// modem lines.
class VModulPtyTest : public PortCardTest {
protected:
    static constexpr int kCom = 12;

    void TearDown() override {
        // The mapping from COM number to path is shared, so it is removed before the next test can
        // open a peer that no longer exists.
        ResetComDevices();
        PortCardTest::TearDown();
    }
};

TEST_F(VModulPtyTest, OpensByComNumberWritesOnlyUsbClocksAndCloses) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    test::MapComPort(kCom, peer.Path());
    {
        Bench<TVModul> bench;
        bench.driver().BaseAddress = kCom;
        bench.driver().UpdatePorts();
        bench.h.Start();
        ASSERT_NE(bench.driver().Device(), nullptr);
        SetPattern(bench, "R", 0x8001);
        bench.h.Step();
        // The RS232 driver clocks with the break line, so a complete transfer puts no byte on the
        // wire.
        EXPECT_EQ(peer.ReceiveAll(50), "");
        bench.h.Stop();
    }
    {
        Bench<TVModulUSB> bench;
        bench.driver().BaseAddress = kCom;
        bench.driver().UpdatePorts();
        bench.h.Start();
        ASSERT_NE(bench.driver().Device(), nullptr);
        // Keep the inputs from reading in this step: only the output transfer clocks.
        bench.driver().InPort().LastRead = clock.TickCount() + 1000;
        SetPattern(bench, "R", 0x8001);
        bench.h.Step();
        // Built with a count because a literal of zero bytes would end at its first one. One byte
        // is expected for each output bit.
        EXPECT_EQ(peer.ReceiveCount(16, 1000), std::string(16, '\0'));
        EXPECT_EQ(peer.ReceiveAll(50), "");
        bench.h.Stop();
    }
    int error = 0;
    // Both benches are gone by now, so opening the path once more shows that stopping released it.
    EXPECT_NE(platform::SerialDevice::Open(peer.Path(), error), nullptr) << error;
}

}  // namespace
}  // namespace nemrix::hwtest
