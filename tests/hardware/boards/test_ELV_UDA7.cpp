// The ELV UDA 7 on the stand-in D2XX library: its messages (built here from the module's rules:
// STX, digit, value byte with 05 stuffing, ETX), one channel per step and only on change, the
// choice among the attached converters, and the behaviour without the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/io_ELV_UDA7.h"
#include "hardware/modules/D2xxFixture.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The log line of the message setting channel to the value byte, written to handle #n.
std::string Sent(int handle, int channel, int value) {
    // The channel is sent as an ASCII digit, so channel 3 is the byte 33.
    std::vector<int> bytes = {0x02, '0' + channel};
    // 2 and 3 would read as STX and ETX and 5 as the stuffing byte itself, so each goes out as 05
    // and the value plus 10 hex: 5 becomes 05 15.
    if (value == 2 || value == 3 || value == 5) {
        bytes.push_back(5);
        bytes.push_back(value + 0x10);
    } else {
        bytes.push_back(value);
    }
    bytes.push_back(0x03);
    std::string line = "FT_Write(#" + std::to_string(handle) + ",";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Room for a blank, two digits and the terminating zero, which is enough as long as each
        // byte is at most FF.
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
        line += hex;
    }
    return line + ")";
}

class Uda7Test : public D2xxTest {
protected:
    void SetUp() override {
        D2xxTest::SetUp();
        RegisterBoardDrivers();
    }
    FakeD2xx fake{"libFTD2XX.so"};
};

// Volts become hundredths, rounded and held to 0..255: 1.234 gives 123, 0.015 gives 2, 3.0 stops
// at 255 and -1.0 at 0. The values 2, 3 and 5 are there for the stuffing.
TEST_F(Uda7Test, ValuesBecomeStuffedMessageBytes) {
    const struct {
        long double volts;
        int value;
    } cases[] = {{1.0L, 0x64}, {0.05L, 5},   {0.02L, 2},   {0.03L, 3}, {3.0L, 255}, {2.55L, 255},
                 {0.0L, 0},    {0.004L, 0}, {-1.0L, 0},   {0.015L, 2}, {1.234L, 123}};
    for (const auto& c : cases) {
        std::string line = "FT_Write(#1,";
        // Calls the message builder directly, with no converter open; the bytes are then put into
        // the log format so that Sent can serve as the expectation. The handle 1 is only part of
        // that text.
        const std::vector<uint8_t> message = Uda7Message(3, c.volts);
        for (std::size_t i = 0; i < message.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", message[i]);
            line += hex;
        }
        EXPECT_EQ(line + ")", Sent(1, 3, c.value)) << double(c.volts);
    }
}

TEST_F(Uda7Test, TheChosenConverterOpensByIndexAndChangedChannelsGoOutOnePerStep) {
    // A converter with another description takes library index 0, so a position among the ELV
    // converters differs from a position in the library's list.
    fake.Add("FT232R USB UART", "S0");
    fake.Add(TUDA7::kDescription, "D1");
    fake.Add(TUDA7::kDescription, "D2");
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TUDA7> bench;
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        // EXPECT_NE does not leave the lambda, and the ASSERT macros cannot be used where a value
        // is returned, so the null case needs its own exit.
        if (row == nullptr) return 2;
        // The foreign converter is left out, yet the numbers count the whole list from 1: #2 and
        // #3 are library indexes 1 and 2.
        EXPECT_EQ(row->ComboEditor().Items(), (Lines{"Kein", "ELV-UDA 7 #2", "ELV-UDA 7 #3"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        row->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // The board index is the entry in the row, with 0 for "Kein": entry 2 is the second ELV
    // converter, which the library opens by index 2 as handle #3.
    EXPECT_EQ(bench.driver().BoardIndex(), 2);

    for (int n = 0; n < 8; ++n) bench.Set("DA" + std::to_string(n), 0.1L * n);
    // Reading the log also empties it, so this drops whatever the dialog caused and leaves only
    // the calls of the start.
    Calls();
    bench.h.Start();
    EXPECT_EQ(CallsOf("FT_"), (Lines{"FT_ListDevices(count)", "FT_ListDevices(0,40000002)",
                                     "FT_ListDevices(1,40000002)", "FT_ListDevices(2,40000002)", "FT_Open(2)",
                                     "FT_SetBaudRate(#3,19200)", "FT_SetDataCharacteristics(#3,8,0,2)"}));
    // Every channel once after the start, one per step, from channel 2 on.
    Lines sent;
    // The round begins at channel 2 and reaches channel 1 last, so eight steps are needed before
    // every channel has been sent.
    for (int step = 0; step < 8; ++step) {
        bench.h.Step();
        const Lines calls = Calls();
        EXPECT_EQ(calls.size(), 1u);
        sent.insert(sent.end(), calls.begin(), calls.end());
    }
    // DA0 at 0 V is sent as well: after a start each channel counts as changed, whatever its
    // value.
    EXPECT_EQ(sent, (Lines{Sent(3, 2, 10), Sent(3, 3, 20), Sent(3, 4, 30), Sent(3, 5, 40), Sent(3, 6, 50),
                           Sent(3, 7, 60), Sent(3, 8, 70), Sent(3, 1, 0)}));
    // A full round with unchanged inputs writes nothing.
    bench.h.Step(8);
    EXPECT_EQ(Calls(), Lines{});
    // DA2 is channel 3.
    bench.Set("DA2", 1.0L);
    bench.Set("DA5", 0.05L);
    // Eight steps pass every channel once wherever the round stands. DA5 is channel 6, and its
    // value 5 also takes the stuffed form here.
    bench.h.Step(8);
    EXPECT_EQ(Calls(), (Lines{Sent(3, 3, 100), Sent(3, 6, 5)}));
    bench.h.Stop();
    // Stopping only closes the handle; no channel is set to zero first.
    EXPECT_EQ(Calls(), Lines{"FT_Close(#3)"});
    EXPECT_TRUE(messages.empty());

    // A converter that is not there, or does not open: nothing is sent.
    fake.SetDevice(2, 0x1002, true);
    bench.h.Start();
    bench.h.Step(8);
    bench.h.Stop();
    // Only writes are ruled out here; calls that look for the converter or try to open it may
    // still be logged.
    EXPECT_EQ(CallsOf("FT_Write"), Lines{});
    EXPECT_FALSE(bench.driver().IsOpen);
}

TEST_F(Uda7Test, ALibraryWithoutTheBitModeEntryStillDrivesTheConverter) {
    // The converter never calls FT_SetBitMode.
    FakeD2xx partial{"../d2xx-nobitmode/libFTD2XX.so"};
    // The library is shared by all drivers, so the loaded one has to go before the folder changes;
    // otherwise the driver would go on using the complete library.
    FTD2XXLibrary().Unload();
    platform::SetVendorLibraryFolder(NEMRIX_FAKE_D2XX_NOBITMODE_DIR);
    partial.Add(TUDA7::kDescription, "D1");
    Bench<TUDA7> bench;
    // Chooses the first ELV converter without going through the dialog.
    bench.driver().BaseAddress = 1;
    bench.Set("DA0", 0.5L);
    Calls();
    bench.h.Start();
    EXPECT_TRUE(bench.driver().IsOpen);
    // Channel 1 is the last of the round, so fewer than eight steps would not send DA0.
    bench.h.Step(8);
    const Lines writes = CallsOf("FT_Write");
    // The other channels send their first values too, so the message is searched for among the
    // writes instead of being compared with the whole list.
    EXPECT_NE(std::find(writes.begin(), writes.end(), Sent(1, 1, 50)), writes.end()) << ::testing::PrintToString(writes);
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(Uda7Test, WithoutTheLibraryItWarnsAtThePageAtStartAndAtStop) {
    WithoutLibraries();
    Bench<TUDA7> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    EXPECT_EQ(messages, Lines{"ELV-UDA 7"});
    // The steps add no warning of their own: the list after the stop holds just the one from the
    // start and the one from the stop.
    bench.h.Step(3);
    EXPECT_FALSE(bench.driver().Running);
    bench.h.Stop();
    EXPECT_EQ(messages, (Lines{"ELV-UDA 7", "ELV-UDA 7"}));
    EXPECT_EQ(Calls(), Lines{});

    // Cleared so that the next check sees only the warning raised by filling the page.
    messages.clear();
    TUDA7 edited;
    edited.CreateConfigDialog();
    edited.getKonfigData();
    EXPECT_EQ(messages, Lines{"ELV-UDA 7"});
    auto* row = dynamic_cast<TComboProp*>(FindRow(edited.ConfigPage(), "Ger\xE4t"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ComboEditor().Items(), Lines{"Kein"});
    edited.FreeConfigDialog();
}

TEST_F(Uda7Test, IdentityPinsRecordAndSettings) {
    TUDA7 driver;
    EXPECT_EQ(driver.Name, "ELV-UDA 7");
    EXPECT_EQ(driver.Praefix(), "UDA7-");
    EXPECT_EQ(driver.BiboName(), "ELV-UDA 7");
    EXPECT_EQ(driver.Beschriftung(), "ELV-UDA 7");
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.InputCount, 8);  // the component inputs DA0 .. DA7
    EXPECT_EQ(driver.Outputs().Name, "ELV-UDA 7");
    EXPECT_EQ(driver.Outputs().PinAt(7).Label, "DA7");
    EXPECT_EQ(driver.Outputs().PinAt(7).Description, "DA 7");
    // 2.55 V is the largest value byte, 255, in hundredths of a volt.
    EXPECT_EQ(driver.Outputs().PinAt(7).RangeMax, 2.55L);
    driver.BaseAddress = 2;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The driver adds nothing to the base class record, unlike a board with fields of its own.
    EXPECT_EQ(data, WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); }));
    TUDA7 copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);

    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/hw.ini").toStdString());
    // 26 written in hex shows the format of the setting: four hex digits, 001A. The copy gets 1A
    // back only if the text is read as hex too.
    driver.BaseAddress = 0x1A;
    driver.WriteSettings(ini, "UDA");
    EXPECT_EQ(ini.ReadString("UDA", "Device", ""), "001A");
    EXPECT_EQ(ini.ReadString("UDA", "Name", ""), "ELV-UDA 7");
    copy.ReadSettings(ini, "UDA");
    EXPECT_EQ(copy.BoardIndex(), 0x1A);
}

}  // namespace
}  // namespace nemrix::hwtest
