// The H-TRONIC Bluetooth module, HB627 and HB628 on a pseudo-terminal: analog requests and output
// commands that wait for each other's answers, the 17-byte answer into 12-bit channels, commands
// with their complement, a reconnect after an answer more than 5 s late, the HB628's watchdog
// command at every start; identity, texts and records.
#include <gtest/gtest.h>

#include "common/ModelledSerialDevice.h"
#include "core/model/Props.h"
#include "hardware/boards/SerialByteFixture.h"
#include "hardware/boards/io_HTRONIC_HB627.h"
#include "hardware/boards/io_HTRONIC_HB628.h"

namespace nemrix::hwtest {
namespace {

using HTronicBluetoothTest = SerialByteTest;

// An analog answer: the given leading bytes, zeros up to 16, then byte 16.
std::string AnalogAnswer(std::initializer_list<int> leading) {
    // Two bytes per channel fill bytes 0 to 15, so channel n starts at byte 2n. Channels the
    // caller leaves out read as zero. A list longer than 16 bytes would be cut by the resize,
    // which keeps the answer at 17 bytes whatever is passed.
    std::string answer = Bytes(leading);
    answer.resize(16, '\0');
    return answer + '\x7E';
}

// An output command of the module's protocol: "c19", the byte, its complement.
std::string OutputCommand(int byte) { return Bytes({'c', '1', '9', byte, 0xFF - byte}); }

// Six characters, closed by the carriage return. The tests also use it to answer the HB628's
// watchdog command, not just output commands.
const std::string kAcknowledge = "ACK19\r";

TEST_F(HTronicBluetoothTest, RequestsAndCommandsWaitForEachOthersAnswers) {
    THTronic_BT_Modul driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(driver.Comm()->ReadTimeout(), 3000u);
    EXPECT_EQ(driver.Comm()->WriteTimeout(), 3000u);
    EXPECT_FALSE(driver.Comm()->Multimeter());
    THTronic_BT_ModulDOutPort& outputs = *driver.Outputs();

    driver.MachEsJetzt();  // the outputs go out first in a run
    EXPECT_EQ(Received(), OutputCommand(0x00));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "") << "no request before the acknowledge";
    // Only "ACK1" arrives at first. The driver has to keep this fragment across the step and must
    // not take it for a complete acknowledge, so nothing is sent until "9\r" follows.
    Answer(driver, kAcknowledge.substr(0, 4));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    Answer(driver, kAcknowledge.substr(4));
    driver.MachEsJetzt();  // acknowledge complete, then the request
    EXPECT_EQ(Received(), "c09");

    // A change while the answer is outstanding goes out after it.
    outputs.PinAt(0).SetValue(5.0L);
    // Pin n supplies bit n of the output byte: pins 0 and 2 high give 0x01 + 0x04 = 0x05, the byte
    // expected further down.
    outputs.PinAt(2).SetValue(5.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    // Each channel is the low nibble of its first byte times 256 plus its second byte: 0x1F 0xFF
    // gives 15 * 256 + 255 = 4095, 0xF0 0x01 gives 1, and 0x08 0x00 gives 8 * 256 = 2048.
    Answer(driver, AnalogAnswer({0x1F, 0xFF, 0xF0, 0x01, 0x08, 0x00}));
    driver.MachEsJetzt();
    // The step that takes in the answer sends nothing itself; the changed outputs follow one step
    // later.
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(driver.Inputs().PinAt(0).GetRawValue(), 4095);
    // One raw count is a thousandth of a volt, so 4095 becomes 4.095.
    EXPECT_EQ(driver.Inputs().PinAt(0).Value, 4.095L);
    EXPECT_EQ(driver.Inputs().PinAt(1).GetRawValue(), 1) << "the high nibble of the first byte is ignored";
    EXPECT_EQ(driver.Inputs().PinAt(2).GetRawValue(), 2048);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), OutputCommand(0x05));
    // Checks the helper against literal bytes, so that a mistake in OutputCommand cannot hide
    // behind its own use: 0xFF - 0x05 = 0xFA.
    EXPECT_EQ(OutputCommand(0x05), Bytes({0x63, 0x31, 0x39, 0x05, 0xFA}));
    Answer(driver, kAcknowledge);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "c09");
    Answer(driver, AnalogAnswer({}));
    // This step consumes the answer, and the one after it sends.
    driver.MachEsJetzt();
    driver.MachEsJetzt();  // unchanged outputs: the next request at once
    EXPECT_EQ(Received(), "c09");
    driver.SimStop();
}

TEST_F(HTronicBluetoothTest, AnAnswerMoreThanFiveSecondsLateReconnects) {
    THTronic_BT_Modul driver;
    OnPeer(driver);
    driver.Outputs()->PinAt(7).SetValue(5.0L);
    driver.SimStart();
    driver.Outputs()->PinAt(7).SetValue(5.0L);
    driver.MachEsJetzt();
    // Pin 7 is the highest bit, 1 << 7 = 0x80.
    EXPECT_EQ(Received(), OutputCommand(0x80));
    Answer(driver, kAcknowledge);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "c09");
    clock.AdvanceMs(5000);
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Inputs().Answer.Late) << "5000 ms are not late yet";
    clock.AdvanceMs(1);
    // Passing the limit only sets the flag in this step. The port stays as it is until the next
    // step, which does the reconnect.
    driver.MachEsJetzt();
    EXPECT_TRUE(driver.Inputs().Answer.Late);

    TScopedHookedClock hooked(clock);
    bool closedDuringWait = false;
    // The port is open both before and after the reconnecting step, so its closed state can be
    // observed only from inside the 100 ms wait.
    hooked.hooked.onSleep = [&](int) { closedDuringWait = !driver.Comm()->IsOpen(); };
    driver.MachEsJetzt();  // the reconnect, nothing else
    EXPECT_EQ(hooked.hooked.sleeps, std::vector<int>{100});
    EXPECT_TRUE(closedDuringWait);
    EXPECT_TRUE(driver.Comm()->IsOpen());
    EXPECT_TRUE(driver.Running);
    EXPECT_FALSE(driver.Inputs().Answer.Late);
    EXPECT_EQ(Received(), "");
    driver.MachEsJetzt();  // the outputs go out again
    // The pin has not changed since the last command, yet the byte is sent again: a restart must
    // forget what was already sent, or the module would not get its outputs back after a
    // reconnect.
    EXPECT_EQ(Received(), OutputCommand(0x80));
    driver.SimStop();
}

// A link whose writes fail.
class TBrokenLinkDevice final : public test::TModelledSerialDevice {
public:
    TBrokenLinkDevice() : TModelledSerialDevice("/test/broken-link") {}
    // Opening succeeds and only writing fails, with no byte written, so the failure shows up in a
    // step and not at the start.
    platform::SerialWriteResult Write(const void*, uint32_t, uint32_t) override { return {0, false, EIO}; }
};

TEST_F(HTronicBluetoothTest, AFailingStepReconnects) {
    // Only the one path gets a device; opening any other fails with ENOENT.
    platform::SerialDevice::SetOpenHook([](const std::string& path, int& error) -> std::unique_ptr<platform::SerialDevice> {
        if (path != "/test/broken-link") {
            error = ENOENT;
            return nullptr;
        }
        return std::make_unique<TBrokenLinkDevice>();
    });
    test::MapComPort(kCom + 1, "/test/broken-link");
    {
        // The inner scope destroys the driver, and with it its use of the device, before the open
        // hook is removed.
        THTronic_HB627 driver;
        OnPeer(driver, kCom + 1);
        driver.SimStart();
        ASSERT_TRUE(driver.Comm()->IsOpen());
        TScopedHookedClock hooked(clock);
        driver.MachEsJetzt();  // the request fails: stop, 100 ms, start
        EXPECT_EQ(hooked.hooked.sleeps, std::vector<int>{100});
        EXPECT_TRUE(driver.Running);
        EXPECT_TRUE(driver.Comm()->IsOpen());
        driver.SimStop();
    }
    // The hook is set for the whole process, so it has to be cleared or it would also answer the
    // opens of later tests.
    platform::SerialDevice::SetOpenHook(nullptr);
}

TEST_F(HTronicBluetoothTest, HB628SendsItsWatchdogAtEveryStartAndHB627HasNoOutputs) {
    for (bool watchdog : {true, false}) {
        THTronic_HB628 driver;
        driver.Watchdog = watchdog;
        OnPeer(driver);
        driver.SimStart();
        // The command goes out during SimStart, before any step. A switched-off watchdog is sent
        // too, as "c100", rather than left out.
        EXPECT_EQ(Received(), watchdog ? "c101" : "c100");
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), "") << "the acknowledge comes before anything else";
        Answer(driver, kAcknowledge);
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), "c09");
        // A reconnect sends it again.
        clock.AdvanceMs(6000);
        // The first step finds the answer late, the second reconnects, and the start within it
        // sends the command.
        driver.MachEsJetzt();
        driver.MachEsJetzt();
        EXPECT_EQ(Received(), watchdog ? "c101" : "c100");
        driver.SimStop();
        SerialPortTable().FreeAll();
    }

    THTronic_HB627 hb627;
    EXPECT_EQ(hb627.SubPorts.size(), 1u);
    // Code that handles the module family has to expect a null output port here.
    EXPECT_EQ(hb627.Outputs(), nullptr);
    EXPECT_EQ(hb627.InputCount, 0);
    // Inputs and outputs are counted from the circuit's side: the eight analog channels are
    // outputs of the driver, and without digital outputs no inputs remain.
    EXPECT_EQ(hb627.OutputCount(), 8);
    OnPeer(hb627);
    hb627.SimStart();
    hb627.MachEsJetzt();
    EXPECT_EQ(Received(), "c09");
    // Channel 7 sits in bytes 14 and 15: 0x0F 0xFE gives 15 * 256 + 254 = 4094.
    Answer(hb627, AnalogAnswer({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x0F, 0xFE}));
    hb627.MachEsJetzt();
    EXPECT_EQ(hb627.Inputs().PinAt(7).GetRawValue(), 4094);
    hb627.MachEsJetzt();
    EXPECT_EQ(Received(), "c09");
    clock.AdvanceMs(5001);
    hb627.MachEsJetzt();
    hb627.MachEsJetzt();  // reconnect
    // With no outputs to send first, the request is the first thing after the reconnect.
    hb627.MachEsJetzt();
    EXPECT_EQ(Received(), "c09");
    hb627.SimStop();
}

TEST_F(HTronicBluetoothTest, IdentityTextsPagesAndRecords) {
    const struct {
        int language;
        const char* analog;
        const char* channel;
        const char* outputs;
        const char* output;
    } languages[] = {
        {0, "Analogeing\xE4nge", "Kanal 0", "Digitalausg\xE4nge", "Kanal 0"},
        {1, "Analogue inputs", "Channel 0", "Digital outputs", "Channel 0"},
        {2, "Entr\xE9" "es analogiques", "Canal 0", "Sorties digitales", "Canal 0"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        // The table must be rebuilt after the language index changes and before the driver is
        // constructed, so that its pins and ports get the texts of that language.
        BuildTranslationTable();
        THTronic_BT_Modul driver;
        EXPECT_EQ(driver.Inputs().Name, l.analog);
        EXPECT_EQ(driver.Inputs().PinAt(0).Description, l.channel);
        EXPECT_EQ(driver.Outputs()->Name, l.outputs);
        EXPECT_EQ(driver.Outputs()->PinAt(0).Description, l.output);
    }
    // Back to language 0, because the index is shared state and outlives the loop.
    SetLanguageIndex(0);
    BuildTranslationTable();
    const struct {
        TSerialInterface* driver;
        const char* name;
        const char* prefix;
        int inputs;
    } drivers[] = {
        {new THTronic_BT_Modul, "H-TRONIC Bluetooth", "HTBT", 8},
        {new THTronic_HB627, "H-TRONIC HB627", "HB627", 0},
        {new THTronic_HB628, "H-TRONIC HB628", "HB628", 8},
    };
    for (const auto& d : drivers) {
        // The table holds raw pointers; each pass takes ownership of its driver and deletes it at
        // the end.
        std::unique_ptr<TSerialInterface> owned(d.driver);
        EXPECT_EQ(owned->Name, d.name);
        EXPECT_EQ(owned->Praefix(), d.prefix);
        EXPECT_EQ(owned->BiboName(), d.name);
        EXPECT_EQ(owned->Beschriftung(), d.name);
        EXPECT_EQ(owned->InputCount, d.inputs);
        EXPECT_EQ(owned->HelpContext, 35500);
    }
    THTronic_BT_Modul module;
    EXPECT_EQ(module.Inputs().PinAt(7).Label, "AIN7");
    EXPECT_EQ(module.Inputs().PinAt(7).RawMax, 4095);
    EXPECT_EQ(module.Outputs()->PinAt(7).Label, "DO7");
    module.SetComPort(13);
    EXPECT_EQ(RoundTrip(module)->ComNumber(), 13);
    THTronic_HB627 hb627;
    hb627.SetComPort(14);
    EXPECT_EQ(RoundTrip(hb627)->ComNumber(), 14);

    THTronic_HB628 hb628;
    hb628.CreateConfigDialog();
    hb628.getKonfigData();
    EXPECT_NE(FindRow(hb628.ConfigPage(), "Watchdog [3s]"), nullptr);
    hb628.FreeConfigDialog();
    hb628.Watchdog = true;
    hb628.SetComPort(15);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { hb628.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        // The qualified call writes just the base part of the record. One byte for the port number
        // and the watchdog flag follow in that order, and stored records depend on this layout.
        hb628.TIOInterface::writeToStream(s, w);
        const char com = 15;
        w.Write(&com, 1);
        w.WriteBoolean(true);
    });
    EXPECT_EQ(data, expected);
    auto copy = RoundTrip(hb628);
    EXPECT_TRUE(copy->Watchdog);
    EXPECT_EQ(copy->ComNumber(), 15);
}

}  // namespace
}  // namespace nemrix::hwtest
