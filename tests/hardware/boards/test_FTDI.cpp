// The FTDI device base and the TC-TEC boards on the stand-in D2XX library: the device chosen by
// description and position, its page, the status texts, the Super-4's bit-bang writes and the
// behaviour without the library or without one of the entries the boards call.
#include <gtest/gtest.h>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/io_TCTEC_Super4Rel.h"
#include "hardware/modules/D2xxFixture.h"
#include "hardware/modules/DLL_FTDI_D2XX.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class FtdiBoardTest : public D2xxTest {
protected:
    void SetUp() override {
        D2xxTest::SetUp();
        RegisterBoardDrivers();
        SetDriverMessageHook([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption);
            texts.push_back(text);
        });
    }
    // Three attached devices: another FTDI device and two relay boards.
    void AttachRelayBoards() {
        fake.Add("FT232R USB UART", "S0");
        fake.Add("TCTEC USB RELAY", "R1");
        fake.Add("TCTEC USB RELAY", "R2");
    }
    FakeD2xx fake{"libFTD2XX.so"};
    Lines texts;
};

TEST(FtdiStatus, TextsOfTheStatusCodes) {
    const struct {
        uint32_t status;
        const char* text;
    } cases[] = {{0, ""},
                 {1, " - Invalid handle..."},
                 {2, " - Device not found..."},
                 {7, " - Invalid baud rate..."},
                 {8, " Device not opened for erase..."},
                 {9, " Device not opened for write..."},
                 {16, " - Invalid arguments..."},
                 {17, " - Other error ..."},
                 {18, ""},
                 {0xFFFFFFFFu, ""}};
    for (const auto& c : cases) EXPECT_EQ(FtdiStatusText(c.status), c.text) << c.status;
}

TEST_F(FtdiBoardTest, TheLoaderFetchesTheCalledEntriesAndLooksUpTheOthers) {
    ASSERT_TRUE(LoadFTD2XXLibrary());
    const d2xx::TD2xxEntries& api = d2xx::Ftd2xx();
    EXPECT_NE(api.OpenEx, nullptr);
    EXPECT_NE(api.ResetDevice, nullptr);
    EXPECT_NE(api.SetBitMode, nullptr);
    EXPECT_NE(api.SetChars, nullptr);
    // The stand-in exports none of the entries no driver calls.
    for (auto* entry : api.Optional) EXPECT_EQ(entry, nullptr);
    FreeFTD2XXLibrary();
    EXPECT_FALSE(FTD2XXLibrary().Loaded());
    EXPECT_EQ(api.SetBitMode, nullptr);

    // Without FT_SetBitMode the library is there for the drivers that do not call it; the relay
    // board, which does, finds it missing.
    platform::SetVendorLibraryFolder(NEMRIX_FAKE_D2XX_NOBITMODE_DIR);
    EXPECT_TRUE(LoadFTD2XXLibrary());
    EXPECT_TRUE(LoadELVUAD8Library());
    EXPECT_EQ(api.SetBitMode, nullptr);
    EXPECT_FALSE(FTD2XXLibrary().Serves({"FT_SetBitMode"}));
    EXPECT_TRUE(FTD2XXLibrary().Serves({"FT_Write", "FT_SetTimeouts"}));
    FreeFTD2XXLibrary();
}

TEST_F(FtdiBoardTest, TwoSuper4BoardsOpenTheirDevicesByPositionAndLocation) {
    AttachRelayBoards();
    fake.SetDevice(2, 0x2345);
    Bench<TSuper4Rel> first;
    Bench<TSuper4Rel> second;
    first.driver().BaseAddress = 1;
    second.driver().BaseAddress = 2;
    Calls();
    first.driver().SimStart();
    EXPECT_EQ(Calls(), (Lines{"FT_ListDevices(count)", "FT_ListDevices(0,40000002)", "FT_ListDevices(1,40000002)",
                              "FT_ListDevices(1,40000004)", "FT_OpenEx(1001,4)", "FT_ResetDevice(#2)"}));
    second.driver().SimStart();
    EXPECT_EQ(Calls(), (Lines{"FT_ListDevices(count)", "FT_ListDevices(0,40000002)", "FT_ListDevices(1,40000002)",
                              "FT_ListDevices(2,40000002)", "FT_ListDevices(2,40000004)", "FT_OpenEx(2345,4)",
                              "FT_ResetDevice(#3)"}));
    first.driver().SimStop();
    second.driver().SimStop();
    EXPECT_EQ(Calls(), (Lines{"FT_ResetDevice(#2)", "FT_Close(#2)", "FT_ResetDevice(#3)", "FT_Close(#3)"}));

    // A third board has no device: it does not start and says nothing; nor does board 0.
    for (int number : {3, 0}) {
        TSuper4Rel none;
        none.BaseAddress = static_cast<uint16_t>(number);
        none.SimStart();
        EXPECT_FALSE(none.Running);
        EXPECT_EQ(none.Handle, nullptr);
        none.SimStop();
        EXPECT_EQ(CallsOf("FT_OpenEx"), Lines{});
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FtdiBoardTest, Super4WritesTheComplementOfTheRelaysFirstAfterOneSecondThenOnChange) {
    AttachRelayBoards();
    Bench<TSuper4Rel> bench;
    bench.driver().BaseAddress = 1;
    bench.Set("REL1", 5.0L);
    bench.Set("REL3", 5.0L);
    bench.h.Start();
    Calls();
    bench.h.Step();
    clock.AdvanceMs(990);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{});
    clock.AdvanceMs(11);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"FT_SetBitMode(#2,FF,1)", "FT_Write(#2,FA)"}));
    // Unchanged: nothing; a change within 5 ms waits for the interval.
    clock.AdvanceMs(6);
    bench.h.Step();
    bench.Set("REL2", 5.0L);
    clock.AdvanceMs(2);
    bench.h.Step();
    EXPECT_EQ(Calls(), Lines{});
    clock.AdvanceMs(4);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"FT_SetBitMode(#2,FF,1)", "FT_Write(#2,F8)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"FT_ResetDevice(#2)", "FT_Close(#2)"}));

    // The next run writes the relays again, one second after its start.
    bench.h.Start();
    clock.AdvanceMs(1001);
    bench.h.Step();
    EXPECT_EQ(CallsOf("FT_Write"), Lines{"FT_Write(#2,F8)"});
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(FtdiBoardTest, ThePageListsTheMatchingDevicesAndAFailingCountIsReportedOnce) {
    AttachRelayBoards();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TSuper4Rel> bench;
    bench.driver().BaseAddress = 5;  // beyond the list: an entry of its own, by the list's numbering
    Lines items;
    int shown = -1;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.Caption.toStdString(), "TCTEC USB RELAY");
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        items = row->ComboEditor().Items();
        shown = row->ComboEditor().ItemIndex();
        EXPECT_EQ(row->ComboEditor().ComboWidth(), TFTDIDevice::kRowWidth);
        row->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(items, (Lines{"Kein", "TCTEC USB RELAY #2", "TCTEC USB RELAY #3", "TCTEC USB RELAY #6"}));
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(bench.driver().DeviceNumber(), 2);

    // The list is built anew: a board plugged in since shows at the next edit.
    fake.Add("TCTEC USB RELAY", "R3");
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(items, (Lines{"Kein", "TCTEC USB RELAY #2", "TCTEC USB RELAY #3", "TCTEC USB RELAY #4"}));

    fake.FailCount(d2xx::FT_DEVICE_NOT_FOUND);
    Calls();
    bench.h.Start();
    EXPECT_EQ(texts, Lines{"GetFTDeviceCount - Device not found..."});
    EXPECT_EQ(Calls(), Lines{"FT_ListDevices(count)"});
    EXPECT_FALSE(bench.driver().Running);
    bench.h.Stop();
}

TEST_F(FtdiBoardTest, WithoutTheLibraryOrItsBitModeTheBoardAsksForItAndCallsNothing) {
    for (const char* folder : {"", NEMRIX_FAKE_D2XX_NOBITMODE_DIR}) {
        SCOPED_TRACE(folder);
        if (*folder == 0) {
            WithoutLibraries();
        } else {
            platform::SetVendorLibraryFolder(folder);
        }
        FTD2XXLibrary().Unload();
        messages.clear();
        Calls();
        Bench<TSuper4Rel> bench;
        bench.driver().BaseAddress = 1;
        bench.h.Start();
        clock.AdvanceMs(2000);
        bench.h.Step(2);
        EXPECT_FALSE(bench.driver().Running);
        bench.h.Stop();
        EXPECT_EQ(messages, Lines{"Super-4"});

        messages.clear();
        TSuper4Rel edited;
        edited.CreateConfigDialog();
        edited.getKonfigData();
        EXPECT_EQ(messages, Lines{"Super-4"});
        auto* row = dynamic_cast<TComboProp*>(FindRow(edited.ConfigPage(), "Ger\xE4t"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ComboEditor().Items(), Lines{"Kein"});
        edited.FreeConfigDialog();
        // The stand-in without FT_SetBitMode logs its loading at most: no device call.
        for (const std::string& line : Calls()) EXPECT_EQ(line.rfind("FT_", 0), std::string::npos) << line;
    }
}

TEST_F(FtdiBoardTest, Super4IdentityPinsAndRecord) {
    TSuper4Rel driver;
    EXPECT_EQ(driver.Name, "Super-4");
    EXPECT_EQ(driver.Praefix(), "SUP4");
    EXPECT_EQ(driver.BiboName(), "Super-4");
    EXPECT_EQ(driver.Beschriftung(), "Super-4");
    EXPECT_FALSE(driver.IsLegacy);
    EXPECT_EQ(driver.HelpContext, TIOInterface::kDefaultHelpContext);
    EXPECT_EQ(driver.InputCount, 4);  // the component inputs REL1 .. REL4
    EXPECT_EQ(driver.Relays().Name, "Relays");
    EXPECT_EQ(driver.Relays().PinAt(3).Label, "REL4");
    EXPECT_EQ(driver.Relays().PinAt(3).Description, "REL 4");
    EXPECT_EQ(driver.Relays().PinAt(3).Direction, 1);
    driver.BaseAddress = 2;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    EXPECT_EQ(data, WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); }));
    TSuper4Rel copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.BaseAddress, 2);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);
}

}  // namespace
}  // namespace nemrix::hwtest
