// The fischertechnik ROBO Interface driver against a stand-in "FTLib" library built with the
// tests, whose transfer area the test reads and writes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/Io_Fischertechnik_RoboInterface.h"
#include "hardware/boards/VendorBoardFixture.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// Drives the ROBO Interface driver through whole runs and checks it from both sides: the library's
// call log and the raw bytes of the transfer area. Opening and closing go through library calls,
// whereas a step exchanges pins and area bytes directly, so the tests poke input bytes, step once,
// then read output bytes and pins. The area can be reached only while the library is loaded, hence
// after a start. Reading the log also empties it, so each check sees just the calls made since the
// previous one.
class RoboInterfaceTest : public VendorBoardTest {
protected:
    RoboInterfaceTest() : VendorBoardTest(&FtLibLibrary, NEMRIX_FTLIB_FAKE_DIR, {"FAKE_FT_NUM"}) {}

    // The stand-in's transfer area (the library must be loaded).
    static uint8_t* Area() {
        // RTLD_NOLOAD yields a handle only when the library is already in the process, so this
        // finds the very copy the driver uses instead of loading a second one. It also takes a
        // reference, which the dlclose below gives back; the driver's own reference keeps the
        // returned pointer valid.
        void* lib = ::dlopen(FtLibLibrary().LoadedFrom().c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(lib, nullptr);
        if (lib == nullptr) return nullptr;
        auto area = reinterpret_cast<uint8_t* (*)()>(::dlsym(lib, "FakeFtArea"));
        ::dlclose(lib);
        return area ? area() : nullptr;
    }
};

TEST_F(RoboInterfaceTest, IdentityAndPorts) {
    Bench<TRoboInterface> bench;
    TRoboInterface& r = bench.driver();
    EXPECT_EQ(r.Name, "ROBO Interface");
    EXPECT_EQ(r.Praefix(), "ROBO Interface-");
    EXPECT_EQ(r.BiboName(), "fischertechnik\rROBO Interface");
    EXPECT_EQ(r.Beschriftung(), "ROBO Interface (93293)");
    EXPECT_TRUE(r.IsLegacy);
    EXPECT_EQ(r.HelpContext, 35500);
    Lines captions;
    for (const auto& port : r.SubPorts) captions.push_back(port->Name);
    // The order counts as much as the text: the checks below address ports by position, 8 being
    // the analog inputs, 10 the PWM outputs and 11 the timers.
    EXPECT_EQ(captions, (Lines{"E1..E8", "ROBO Ext.1: E9..E16", "ROBO Ext.2: E17..E24", "ROBO Ext.3: E25..E32",
                               "O1..O8 (M1-M4)", "ROBO Ext.1: O9..O16 (M5-M8)", "ROBO Ext.2: O17..O24 (M9-M12)",
                               "ROBO Ext.3: O25..O32 (M13-M16)", "A1,A2, AY, AY, ...", "IR Control", "PWM",
                               "Timer"}));
    // Inputs: O1 .. O32, PW1 .. PW32; outputs: E1 .. E32, 16 analog, 5 IR, 6 timers.
    EXPECT_EQ(bench.hardware->Inputs.size(), 64u);
    // Directions are those of the circuit component, so the interface's O pins are component
    // inputs and its E pins component outputs: 32 + 16 + 5 + 6 = 59.
    EXPECT_EQ(bench.hardware->Outputs.size(), 59u);
    const TPin& a1 = *r.SubPorts[8]->Pins[2];
    EXPECT_EQ(a1.Label, "A1");
    // The hexadecimal number is the value's byte offset in the transfer area: 0x14 is 20, where
    // the run test below stores A1. Values are two bytes wide, so pin 8 lies at 16 + 8 * 2 = 32,
    // or 0x20.
    EXPECT_EQ(a1.Description, "A1 (0x14)");
    EXPECT_EQ(a1.RangeMax, 10.0L);
    EXPECT_EQ(a1.RawMax, 1023);
    EXPECT_TRUE(a1.RangeEditable);
    EXPECT_EQ(r.SubPorts[8]->Pins[8]->Description, "AX (Ext1) (0x20)");
    EXPECT_EQ(r.SubPorts[11]->Pins[5]->Label, "1m");
    EXPECT_EQ(r.SubPorts[11]->Pins[5]->Description, "Timer 1min inc.");
    EXPECT_EQ(r.SubPorts[10]->Pins[31]->Label, "PW32");
    EXPECT_EQ(r.SubPorts[10]->Pins[31]->RangeMax, 100.0L);
    EXPECT_EQ(r.SubPorts[0]->Pins[0]->Description, "E1");
    EXPECT_FALSE(r.SubPorts[0]->Pins[0]->RangeEditable);
}

TEST_F(RoboInterfaceTest, RunReadsAndWritesTheTransferArea) {
    Bench<TRoboInterface> bench;
    bench.driver().BaseAddress = 1;
    Calls();
    bench.h.Start();
    // The device number counts from 1 and the library's index from 0, so device 1 asks for index 0
    // and gets handle 100, which the later calls carry. The area address is fetched last, after
    // the transfer has been started.
    EXPECT_EQ(Calls(), (Lines{"FT InitFtLib()", "FT InitFtUsbDeviceList()", "FT GetFtUsbDeviceHandle(0)",
                              "FT OpenFtUsbDevice(100)", "FT SetDistanceSensorMode(100,1,20,20,500,500,2,2)",
                              "FT StartFtTransferArea(100,0)", "FT GetFtTransferAreaAddress(100)"}));
    uint8_t* area = Area();
    ASSERT_NE(area, nullptr);
    // Clearing has to follow the start, which makes the area available, and precede the step, so
    // that every nonzero output byte found afterwards was written by that step.
    std::memset(area, 0, 256);
    area[0] = 0x81;                       // E1, E8
    // Digital inputs are packed eight to a byte: E26 is zero-based bit 25, so byte 3, bit 1.
    area[3] = 0x02;                       // E26
    area[14] = 0x3F;                      // T0 .. T3, C (bit 5 is none of them)
    area[16] = 0xFF; area[17] = 0x03;     // AX 1023
    area[20] = 0xFF; area[21] = 0x03;     // A1 1023
    area[22] = 0x00; area[23] = 0x02;     // A2 512
    // Words are stored low byte first; 0x1234 is the 4660 read back below.
    area[48] = 0x34; area[49] = 0x12;     // 1ms timer $1234
    area[58] = 7;                         // 1m timer
    bench.Set("O1", 5.0L);
    bench.Set("O3", 5.0L);
    bench.Set("O32", 5.0L);
    bench.Set("PW1", 50.0L);
    bench.Set("PW2", 150.0L);
    bench.Set("PW3", -3.0L);
    bench.Set("PW32", 100.0L);
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());  // the steps touch only the area
    // Outputs are packed like the inputs, starting at byte 64: O1 and O3 give bits 0 and 2, and
    // O32 is bit 7 of byte 67.
    EXPECT_EQ(area[64], 0x05);
    EXPECT_EQ(area[67], 0x80);
    // PWM takes one byte per channel from byte 80, holding a level of 0 to 7. Percentages outside
    // 0 to 100 are clamped, so 150 gives 7 and -3 gives 0.
    EXPECT_EQ(area[80], 4);
    EXPECT_EQ(area[81], 7);
    EXPECT_EQ(area[82], 0);
    EXPECT_EQ(area[111], 7);
    EXPECT_EQ(bench.Read("E1"), 5.0L);
    EXPECT_EQ(bench.Read("E2"), 0.0L);
    EXPECT_EQ(bench.Read("E8"), 5.0L);
    EXPECT_EQ(bench.Read("E26"), 5.0L);
    for (const char* pin : {"T0", "T1", "T2", "T3", "C"}) EXPECT_EQ(bench.Read(pin), 5.0L) << pin;
    EXPECT_EQ(bench.Read("AX"), 1023.0L);
    EXPECT_EQ(bench.Read("A1"), 10.0L);
    // A1 and A2 scale the raw 0..1023 to 0..10, so 512 becomes about 5.005, whereas AX above comes
    // through as the raw number. The tolerance covers a quotient with no exact binary form.
    EXPECT_NEAR(double(bench.Read("A2")), 512.0 * 10.0 / 1023.0, 1e-12);
    EXPECT_EQ(bench.Read("1ms"), 4660.0L);
    EXPECT_EQ(bench.Read("1m"), 7.0L);
    bench.h.Stop();
    // The transfer must end before the device it runs on is closed.
    EXPECT_EQ(Calls(), (Lines{"FT StopFtTransferArea(100)", "FT CloseFtDevice(100)"}));
    EXPECT_TRUE(messages.empty());

    // Levels: halves to even.
    struct Case {
        long double value;
        int level;
    };
    // The level is the percentage times 7 / 100, rounded: 50 gives 3.5 and so 4, 7.14 gives 0.4998
    // and so 0, 7.15 gives 0.5005 and so 1.
    for (const Case& c : {Case{50, 4}, Case{150, 7}, Case{-3, 0}, Case{0, 0}, Case{100, 7}, Case{7.14L, 0},
                          Case{7.15L, 1}}) {
        EXPECT_EQ(TRoboInterfacePWMPort::Level(c.value), c.level) << double(c.value);
    }
}

TEST_F(RoboInterfaceTest, IdleRuns) {
    // Device 0 asks for index -1, which does not open: no step touches the area.
    {
        Bench<TRoboInterface> bench;
        Calls();
        bench.h.Start();
        EXPECT_EQ(Calls(), (Lines{"FT InitFtLib()", "FT InitFtUsbDeviceList()", "FT GetFtUsbDeviceHandle(-1)",
                                  "FT OpenFtUsbDevice(0)"}));
        uint8_t* area = Area();
        ASSERT_NE(area, nullptr);
        std::memset(area, 0, 256);
        // With every input bit set, a step that read the area would raise E1, so the 0 below shows
        // that none did.
        area[0] = 0xFF;
        bench.Set("O1", 5.0L);
        bench.h.Step(2);
        EXPECT_EQ(area[64], 0);
        EXPECT_EQ(bench.Read("E1"), 0.0L);
        bench.h.Stop();
        EXPECT_TRUE(Calls().empty());  // nothing to close
    }
    // A library answering no area: the interface opens, and stays idle.
    FtLibLibrary().Unload();
    UseLibraries("nullarea");
    {
        Bench<TRoboInterface> bench;
        bench.driver().BaseAddress = 1;
        bench.Set("O1", 5.0L);
        bench.h.Start();
        bench.h.Step(2);
        EXPECT_EQ(bench.driver().Area, nullptr);
        bench.h.Stop();
        const Lines calls = Calls();
        ASSERT_GE(calls.size(), 2u);
        // The transfer was started even though no area came back, so the stop still has to end it.
        // The size check above keeps this index in range.
        EXPECT_EQ(calls[calls.size() - 2], "FT StopFtTransferArea(100)");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(RoboInterfaceTest, TheOtherEntryNamesServeAsWell) {
    UseLibraries("othernames");
    setenv("FAKE_FT_NUM", "2", 1);
    Bench<TRoboInterface> bench;
    bench.driver().BaseAddress = 2;
    bench.h.Start();
    const Lines calls = Calls();
    // Device 2 is index 1 and handle 101. Only this call is searched for, because its name is what
    // differs from the first run's SetDistanceSensorMode.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FT SetFtDistanceSensorMode(101,1,20,20,500,500,2,2)"),
              calls.end());
    EXPECT_TRUE(bench.driver().Opened);
    bench.h.Stop();

    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    presenter.script = [&](TPropDialog& dialog) {
        // The caption is Latin-1, with \xE4 as a single byte; the escape ends at the t, which is
        // no hexadecimal digit.
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(device, nullptr);
        if (device == nullptr) return 2;
        // Entry 0 stands for no device, so the list position equals the device number: 2 is
        // preselected here, and picking 1 makes BaseAddress 1.
        EXPECT_EQ(device->ComboEditor().Items(),
                  (Lines{"Kein", "Interface #1-ROBO Interface", "Interface #2-ROBO I/O Extension"}));
        EXPECT_EQ(device->ComboEditor().ItemIndex(), 2);
        device->ComboEditor().UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().BaseAddress, 1);
    EXPECT_TRUE(messages.empty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    bench.driver().WriteSettings(ini, "1.ROBO");
    EXPECT_EQ(ini.ReadString("1.ROBO", "Device", ""), "0001");
    TRoboInterface& r = bench.driver();
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { r.writeToStream(s, w); });
    TRoboInterface copy;
    ReadRecord(record, [&](QIODevice* s, TReader& rd) { copy.readFromStream(s, rd); });
    EXPECT_EQ(copy.BaseAddress, 1);
    // Writing the copy again and comparing whole records also covers fields that are not checked
    // one by one.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), record);
}

TEST_F(RoboInterfaceTest, MissingLibraryWarnsAndTheDialogStaysShut) {
    for (const char* variant : {"none", "noclose"}) {
        SCOPED_TRACE(variant);
        FtLibLibrary().Unload();
        UseLibraries(variant);
        messages.clear();
        Bench<TRoboInterface> bench;
        bench.driver().BaseAddress = 1;
        // E1 starts high so that an idle step shows: it must leave the 5 alone, not reset it to 0.
        bench.driver().SubPorts[0]->Pins[0]->SetValue(5.0L);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        EXPECT_EQ(bench.hardware->EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 0);
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            bench.h.Step();
            EXPECT_EQ(bench.Read("E1"), 5.0L);
            bench.h.Stop();
        }
        // One report comes from the refused dialog and one from each of the two starts, so a
        // failed load is reported anew every time.
        EXPECT_EQ(messages, Lines(3, "ROBO Interface"));
        // Loading may be attempted, but no device function may be called, even when the library
        // file itself could be opened.
        for (const std::string& call : Calls()) EXPECT_TRUE(call == "FT load" || call == "FT unload") << call;
    }
}

}  // namespace
}  // namespace nemrix::hwtest
