// The ELV CSI 8 on the stand-in D2XX library playing the module: the device choice of the FTDI
// base, the line set-up at run start, the alternating phases one action per 10 ms, the escaped
// frames, the replies read one byte per action, a silent module, a missing library, names, record
// and settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxFixture.h"
#include "hardware/modules/io_ELV_CSI8.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class Csi8Test : public D2xxTest {
protected:
    // Another FTDI device, then two CSI 8 (indexes 1 and 2, handles #2 and #3).
    void AttachModules() {
        fake.Add("FT232R USB UART", "S0");
        fake.Add("ELV CSI 8", "C1");
        fake.Add("ELV CSI 8", "C2");
    }
    // One action: more than 10 ms later, one step; the device calls it made.
    Lines Action(Bench<TELV_CSI8>& bench) {
        clock.AdvanceMs(11);
        bench.h.Step();
        return Calls();
    }
    // The bytes of the FT_Write calls among the lines, each written alone, joined by blanks.
    static std::string Written(const Lines& calls) {
        std::string bytes;
        for (const std::string& line : calls) {
            if (line.rfind("FT_Write(", 0) != 0) continue;
            const std::string data = line.substr(line.find(',') + 1, line.size() - line.find(',') - 2);
            EXPECT_EQ(data.size(), 2u) << line;  // one byte per write
            bytes += (bytes.empty() ? "" : " ") + data;
        }
        return bytes;
    }
    // The component outputs IN1 .. IN8 as a bit mask.
    static int Inputs(const Bench<TELV_CSI8>& bench) {
        int mask = 0;
        for (int n = 1; n <= 8; ++n) {
            if (bench.Read("IN" + std::to_string(n)) > 2.5L) mask |= 1 << (n - 1);
        }
        return mask;
    }
    void SetOutputs(Bench<TELV_CSI8>& bench, int mask) {
        for (int n = 1; n <= 8; ++n) bench.Set("OUT" + std::to_string(n), (mask >> (n - 1)) & 1 ? 5.0L : 0.0L);
    }

    FakeD2xx fake{"libFTD2XX.so"};
};

TEST_F(Csi8Test, ThePageListsTheMatchingDevicesAndTheChoiceOpensByLocationWithTheLineSettings) {
    AttachModules();
    fake.SetDevice(2, 0x4711);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TELV_CSI8> bench;
    Lines items;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.Caption.toStdString(), "ELV CSI 8");
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        items = row->ComboEditor().Items();
        row->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(items, (Lines{"Kein", "ELV CSI 8 #2", "ELV CSI 8 #3"}));
    EXPECT_EQ(bench.driver().DeviceNumber(), 2);

    Calls();
    bench.h.Start();
    const Lines calls = Calls();
    const Lines device(std::find(calls.begin(), calls.end(), "FT_ListDevices(2,40000004)"), calls.end());
    EXPECT_EQ(device, (Lines{"FT_ListDevices(2,40000004)", "FT_OpenEx(4711,4)", "FT_ResetDevice(#3)",
                             "FT_SetTimeouts(#3,100,100)", "FT_SetBaudRate(#3,38400)",
                             "FT_SetDataCharacteristics(#3,8,2,1)", "FT_Purge(#3,2)", "FT_Purge(#3,1)"}));
    EXPECT_TRUE(bench.driver().Running);
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"FT_ResetDevice(#3)", "FT_Close(#3)"}));
    EXPECT_TRUE(messages.empty());

    // A number past the matching devices, or none: the driver does not run and opens nothing.
    for (uint16_t number : {3, 0}) {
        bench.driver().BaseAddress = number;
        bench.h.Start();
        EXPECT_FALSE(bench.driver().Running) << number;
        EXPECT_EQ(Written(Action(bench)), "");
        bench.h.Stop();
        EXPECT_EQ(CallsOf("FT_OpenEx"), Lines{});
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Csi8Test, InputsAreRequestedFirstAndTheReplyIsReadOneBytePerAction) {
    AttachModules();
    fake.PlayCsi8(1, 0x04);  // answers 10 14 04
    Bench<TELV_CSI8> bench;
    bench.driver().BaseAddress = 1;
    SetOutputs(bench, 0x20);
    bench.h.Start();
    Calls();
    EXPECT_EQ(Written(Action(bench)), "01 44 45 04");
    EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=10"});
    EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=14"});
    EXPECT_EQ(Inputs(bench), 0);
    EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=04"});
    EXPECT_EQ(Inputs(bench), 0x04);  // IN3 alone
    // The outputs phase: the changed byte goes out, its acknowledgement is read, then inputs again.
    EXPECT_EQ(Written(Action(bench)), "01 41 20 60 04");
    EXPECT_EQ(fake.Csi8Outputs(1), 0x20);
    EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=04"});
    EXPECT_EQ(Written(Action(bench)), "01 44 45 04");
    for (int i = 0; i < 3; ++i) Action(bench);
    // Unchanged outputs: the outputs phase does nothing and the inputs are requested next.
    EXPECT_EQ(Action(bench), Lines{});
    EXPECT_EQ(Written(Action(bench)), "01 44 45 04");

    // Never two actions within 10 ms.
    for (int i = 0; i < 3; ++i) Action(bench);
    SetOutputs(bench, 0x01);
    clock.AdvanceMs(9);
    bench.h.Step(3);
    EXPECT_EQ(Calls(), Lines{});
    clock.AdvanceMs(2);
    bench.h.Step(3);
    EXPECT_EQ(Written(Calls()), "01 41 10 11 41 04");
    bench.h.Stop();
    EXPECT_TRUE(messages.empty());
}

TEST_F(Csi8Test, OutputFramesEscapeTheDataAndTheCheckByte) {
    const struct {
        int outputs;
        std::string frame;
    } cases[] = {
        {0x04, "01 41 10 14 44 04"},  // OUT3
        {0x41, "01 41 41 10 11 04"},  // OUT1 and OUT7: the check byte 01 is escaped
        {0x10, "01 41 10 20 50 04"},
        {0x01, "01 41 10 11 41 04"},
        {0x44, "01 41 44 10 14 04"},
        {0xFF, "01 41 FF BF 04"},
    };
    AttachModules();
    fake.PlayCsi8(1, 0x00);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        Bench<TELV_CSI8> bench;
        bench.driver().BaseAddress = 1;
        SetOutputs(bench, c.outputs);
        bench.h.Start();
        Calls();
        EXPECT_EQ(Written(Action(bench)), "01 44 45 04");
        EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=00"});
        EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)=04"});
        EXPECT_EQ(Written(Action(bench)), c.frame);
        EXPECT_EQ(fake.Csi8Outputs(1), c.outputs);
        bench.h.Stop();
    }
}

TEST_F(Csi8Test, TheLastByteSentSurvivesRunsAndAFirstZeroIsNotSent) {
    AttachModules();
    fake.PlayCsi8(1, 0x00);
    Bench<TELV_CSI8> bench;
    bench.driver().BaseAddress = 1;
    const auto cycle = [&] {
        Lines calls;
        for (int i = 0; i < 5; ++i) {
            for (const std::string& line : Action(bench)) calls.push_back(line);
        }
        return Written(calls);
    };
    bench.h.Start();
    Calls();
    EXPECT_EQ(cycle(), "01 44 45 04 01 44 45 04");  // outputs 0 as at creation: never sent
    SetOutputs(bench, 0x80);
    EXPECT_NE(cycle().find("01 41 80 C0 04"), std::string::npos);
    bench.h.Stop();
    bench.h.Start();
    Calls();
    EXPECT_EQ(cycle(), "01 44 45 04 01 44 45 04");  // still 0x80: not sent again
    bench.h.Stop();
}

TEST_F(Csi8Test, ASilentModuleKeepsTheDriverReadingInTheSamePhaseAndTheInputsKept) {
    AttachModules();
    fake.PlayCsi8(1, 0x81);
    Bench<TELV_CSI8> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    for (int i = 0; i < 3; ++i) Action(bench);
    EXPECT_EQ(Inputs(bench), 0x81);
    Action(bench);  // the outputs phase, nothing to send
    fake.PlayCsi8(1, 0x81, true);
    EXPECT_EQ(Written(Action(bench)), "01 44 45 04");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Action(bench), Lines{"FT_Read(#2,1)="});
    EXPECT_EQ(Inputs(bench), 0x81);
    // A late reply still ends the wait.
    fake.Feed(1, std::vector<int>{0x10, 0x20, 0x99, 0x04});
    for (int i = 0; i < 4; ++i) Action(bench);
    EXPECT_EQ(Inputs(bench), 0x10);
    bench.h.Stop();
}

TEST_F(Csi8Test, WithoutTheLibraryTheDriverAsksForItAndDoesNotRun) {
    AttachModules();
    WithoutLibraries();
    Bench<TELV_CSI8> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    EXPECT_FALSE(bench.driver().Running);
    EXPECT_EQ(Action(bench), Lines{});
    bench.h.Stop();
    EXPECT_EQ(messages, Lines{"ELV-CSI 8"});
}

TEST_F(Csi8Test, NamesInThreeLanguagesRecordAndSettings) {
    const struct {
        int language;
        const char* outputs;
        const char* output;
        const char* inputs;
        const char* input;
    } cases[] = {{0, "Ausg\xE4nge", "Ausgang 8", "Eing\xE4nge", "Eingang 1"},
                 {1, "Outputs", "Output 8", "Inputs", "Input 1"},
                 {2, "Sorties", "Sortie 8", "Entr\xE9" "es", "Entr\xE9" "e 1"}};
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        TELV_CSI8 driver;
        EXPECT_EQ(driver.Outputs().Name, c.outputs);
        EXPECT_EQ(driver.Outputs().PinAt(7).Description, c.output);
        EXPECT_EQ(driver.Outputs().PinAt(7).Label, "OUT8");
        EXPECT_EQ(driver.Inputs().Name, c.inputs);
        EXPECT_EQ(driver.Inputs().PinAt(0).Description, c.input);
        EXPECT_EQ(driver.Inputs().PinAt(0).Label, "IN1");
    }
    SetLanguageIndex(0);
    TELV_CSI8 driver;
    EXPECT_EQ(driver.Name, "ELV-CSI 8");
    EXPECT_EQ(driver.Praefix(), "CSI8");
    EXPECT_EQ(driver.BiboName(), "ELV-CSI 8");
    EXPECT_EQ(driver.Beschriftung(), "ELV-CSI 8");
    EXPECT_EQ(driver.DescriptionFilter, "ELV CSI 8");
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.InputCount, 8);
    EXPECT_EQ(driver.OutputCount(), 8);

    driver.BaseAddress = 2;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    EXPECT_EQ(data, WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); }));
    TELV_CSI8 copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.DeviceNumber(), 2);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath("Hardware.ini").toStdString());
    driver.WriteSettings(ini, "CSI");
    EXPECT_EQ(ini.ReadString("CSI", "Name", ""), "ELV-CSI 8");
    TELV_CSI8 fromSettings;
    fromSettings.ReadSettings(ini, "CSI");
    EXPECT_EQ(fromSettings.DeviceNumber(), 2);
}

}  // namespace
}  // namespace nemrix::hwtest
