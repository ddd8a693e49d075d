// The IO-Warrior drivers against a stand-in "iowkit" library built with the tests: reports by
// product id, writes on change, the skipped first read, the wait on the device, the device list
// and the handle kept from loading to the program's end.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "hardware/boards/Io_USB_Warrior.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class IOWarriorTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        // The folder has to be chosen before a driver is made, since making one loads the library.
        UseLibraries("full");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        // Without this the library would still be loaded in the next test, which would then miss
        // the "IOW load" it expects or run on the wrong variant.
        FreeIowKitLibrary();
        platform::SetVendorLibraryFolder("");
        // Both hooks hold a pointer to this fixture and must be gone before it is destroyed.
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        // The variables belong to the process, so a value left behind would change the answers in
        // later tests.
        for (const char* name : {"FAKE_IOW_NUM", "FAKE_IOW_PID", "FAKE_IOW_REPORT"}) unsetenv(name);
        HardwareTest::TearDown();
    }
    static void UseLibraries(const std::string& variant) {
        platform::SetVendorLibraryFolder(std::string(NEMRIX_IOWKIT_FAKE_DIR) + variant);
    }
    Lines Calls() { return log_.Calls(); }

    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

TEST_F(IOWarriorTest, IdentityAndPins) {
    Bench<TWarrior> w;
    TWarrior& a = w.driver();
    EXPECT_EQ(a.Name, "CodeMercs\rIO-Warrior 24/40");
    EXPECT_EQ(a.BiboName(), a.Name);
    EXPECT_EQ(a.Beschriftung(), a.Name);
    EXPECT_EQ(a.Praefix(), "IOW-");
    EXPECT_EQ(a.HelpContext, 35500);
    // Four ports of eight bits, each with a write side as component inputs and a read side as
    // outputs.
    ASSERT_EQ(w.hardware->Inputs.size(), 32u);
    ASSERT_EQ(w.hardware->Outputs.size(), 32u);
    EXPECT_EQ(w.hardware->Inputs[0]->PinLabel, "W0.0");
    EXPECT_EQ(w.hardware->Inputs[31]->PinLabel, "W3.7");
    // Here index 4 is the read side of port 0, behind the four write sides. The 56 driver's
    // indices below fit alternating sides instead: 8 = 2 * 4 is the write side of port 4, and 13 =
    // 2 * 6 + 1 the read side of port 6.
    EXPECT_EQ(a.SubPorts[4]->Name, "Port 0 (Read)");
    EXPECT_EQ(a.WritePort(2).Name, "Port 2 (Write)");
    EXPECT_EQ(a.ReadPort(2).Pins[7]->Label, "R2.7");
    EXPECT_EQ(a.ReadPort(2).Pins[7]->Description, "Port 2 Bit 7");
    EXPECT_FALSE(a.ReadPort(2).Pins[7]->RangeEditable);

    Bench<TWarrior56> w56;
    TWarrior56& b = w56.driver();
    EXPECT_EQ(b.Name, "CodeMercs\rIO-Warrior 56");
    ASSERT_EQ(w56.hardware->Inputs.size(), 56u);
    ASSERT_EQ(w56.hardware->Outputs.size(), 56u);
    EXPECT_EQ(w56.hardware->Inputs[55]->PinLabel, "W6.7");
    EXPECT_EQ(b.SubPorts[8]->Name, "Port 4 (Write)");
    EXPECT_EQ(b.SubPorts[13]->Name, "Port 6 (Read)");
    // Loading opened the library once.
    EXPECT_EQ(Calls(), (Lines{"IOW load", "IOW IowKitOpenDevice()"}));
}

TEST_F(IOWarriorTest, FortyWritesOnChangeAndReadsFromTheSecondStep) {
    setenv("FAKE_IOW_PID", "0x1500", 1);
    Bench<TWarrior> bench;
    bench.driver().BaseAddress = 1;
    bench.Set("W0.0", 5.0L);
    bench.Set("W3.7", 5.0L);
    // Byte 0 comes before the port bytes. Byte 1 is port 0, where 0x81 sets bits 0 and 7, and byte
    // 4 is port 3, where 0x40 sets bit 6.
    setenv("FAKE_IOW_REPORT", "0,0x81,0,0,0x40", 1);  // queued before the start
    Calls();
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitGetDeviceHandle(1)", "IOW IowKitGetProductId(513)",
                              "IOW IowKitSetTimeout(513,1000)"}));
    EXPECT_EQ(TimedStep(bench), 10.0);
    // W0.0 gives 01 in the first port byte and W3.7 gives 80 in the fourth. There is no read in
    // this step, though a report is waiting.
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitWrite(513,0,00 01 00 00 80)"}));
    EXPECT_EQ(bench.Read("R0.0"), 0.0L);
    bench.h.Step();
    // The outputs have not changed since the first step, so nothing is written and the step just
    // reads.
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitReadNonBlocking(513,0,5)"}));
    EXPECT_EQ(bench.Read("R0.0"), 5.0L);
    EXPECT_EQ(bench.Read("R0.7"), 5.0L);
    EXPECT_EQ(bench.Read("R3.6"), 5.0L);
    EXPECT_EQ(bench.Read("R3.7"), 0.0L);
    // No report waiting: the read pins keep their values.
    unsetenv("FAKE_IOW_REPORT");
    // W1.1 is bit 1 of port 1, so the second port byte becomes 02. The write comes before the read
    // within the step.
    bench.Set("W1.1", 5.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitWrite(513,0,00 01 02 00 80)", "IOW IowKitReadNonBlocking(513,0,5)"}));
    EXPECT_EQ(bench.Read("R0.0"), 5.0L);
    // A report shorter than the layout leaves the read sides it does not hold alone.
    setenv("FAKE_IOW_REPORT", "0,0x02", 1);
    // The report holds port 0 alone, with 0x02: R0.0 falls and R0.1 rises, while R3.6 keeps the 5
    // V of the earlier report.
    bench.h.Step();
    EXPECT_EQ(bench.Read("R0.0"), 0.0L);
    EXPECT_EQ(bench.Read("R0.1"), 5.0L);
    EXPECT_EQ(bench.Read("R3.6"), 5.0L);
    bench.h.Stop();
    // The one read logged is that of the last step, whose calls had not been fetched yet.
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitReadNonBlocking(513,0,5)"}));  // no close at stop
    EXPECT_TRUE(messages.empty());
}

TEST_F(IOWarriorTest, LayoutsByProductId) {
    struct Case {
        const char* pid;
        bool fiftySix;
        Lines stepCalls;  // of the second step
        double waitMs;
    };
    // The read length is one leading byte plus the port bytes: 3 for two ports, 5 for the four
    // ports of 0x1500 and 8 for the seven ports of the 56.
    const Case cases[] = {
        {"0x1501", false, {"IOW IowKitReadNonBlocking(513,0,3)"}, 10.0},
        {"0x1511", false, {"IOW IowKitReadNonBlocking(513,0,3)"}, 10.0},
        {"0x1512", false, {"IOW IowKitReadNonBlocking(513,0,3)"}, 10.0},
        {"0x1503", false, {}, 10.0},  // a 56 on the 24/40 driver: nothing, but the wait
        {"0x1500", true, {}, 0.0},    // a 40 on the 56 driver: nothing at all
        {"0x1503", true, {"IOW IowKitWrite(513,0,00 00 00 00 00 00 40 00)", "IOW IowKitReadNonBlocking(513,0,8)"}, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pid) + (c.fiftySix ? " on 56" : " on 24/40"));
        setenv("FAKE_IOW_PID", c.pid, 1);
        // Each byte from the second on has a different bit set, so a port filled from the wrong
        // byte would show the wrong pin.
        setenv("FAKE_IOW_REPORT", "0,1,2,4,8,16,32,64", 1);
        std::unique_ptr<Bench<TWarrior>> small;
        std::unique_ptr<Bench<TWarrior56>> large;
        test::CircuitHarness* h = nullptr;
        TWarrior* driver = nullptr;
        if (c.fiftySix) {
            large = std::make_unique<Bench<TWarrior56>>();
            // W5.6 is bit 6 of port 5, which gives 40 in byte 6 of the write.
            large->Set("W5.6", 5.0L);
            h = &large->h;
            driver = &large->driver();
        } else {
            small = std::make_unique<Bench<TWarrior>>();
            // W2.0 lies outside the two ports of a 3-byte report. It is high, yet no write appears
            // in the second step.
            small->Set("W2.0", 5.0L);
            h = &small->h;
            driver = &small->driver();
        }
        driver->BaseAddress = 1;
        h->Start();
        h->Step();
        // The first step writes but does not read, so its calls are thrown away and the second
        // step is measured.
        Calls();
        const int64_t before = clock.PerformanceCounter();
        h->Step();
        EXPECT_EQ(static_cast<double>(clock.PerformanceCounter() - before) / 1e6, c.waitMs);
        EXPECT_EQ(Calls(), c.stepCalls);
        if (!c.fiftySix && std::string(c.pid) != "0x1503") {
            EXPECT_EQ(driver->ReadPort(1).Pins[1]->Value, 5.0L);  // byte 2 = 2
            // Byte 3 of the report is 4 and would raise this pin if port 2 were exchanged.
            EXPECT_EQ(driver->ReadPort(2).Pins[2]->Value, 0.0L);  // ports 2, 3 not exchanged
        }
        if (c.fiftySix && std::string(c.pid) == "0x1503") {
            EXPECT_EQ(driver->ReadPort(6).Pins[6]->Value, 5.0L);  // byte 7 = 64
            // Written every step, changed or not.
            h->Step();
            const Lines again = Calls();
            // again[0] below needs at least one entry, so the test stops here if the log is empty.
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again[0], "IOW IowKitWrite(513,0,00 00 00 00 00 00 40 00)");
        }
        h->Stop();
        Calls();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(IOWarriorTest, DeviceListSettingsAndTheHandleKeptToTheEnd) {
    setenv("FAKE_IOW_NUM", "2", 1);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    std::unique_ptr<TBauteil> object = CreateComponentByName("TWarrior");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    auto& w = static_cast<TWarrior&>(*hardware.Driver);
    w.BaseAddress = 5;  // beyond the list: shown as an entry of its own
    presenter.script = [&](TPropDialog& dialog) {
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(device, nullptr);
        if (device == nullptr) return 2;
        EXPECT_EQ(device->ComboEditor().Items(), (Lines{"Kein", "IO-Warrior #1", "IO-Warrior #2", "IO-Warrior #5"}));
        // The index is the device number 5, although the entry stands fourth in the list.
        EXPECT_EQ(device->ComboEditor().ItemIndex(), 5);
        device->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(hardware.EditProperties(), 1);
    EXPECT_EQ(w.BaseAddress, 2);
    // The list is built once per driver.
    presenter.script = nullptr;
    // A second edit without a script. The count below covers both edits, so a list built again
    // would show as 2.
    hardware.EditProperties();
    Lines calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "IOW IowKitGetNumDevs()"), 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    w.WriteSettings(ini, "1.IOW-1");
    // The device number is stored as text filled up to four digits.
    EXPECT_EQ(ini.ReadString("1.IOW-1", "Device", ""), "0002");
    ini.WriteString("1.IOW-2", "Device", "0003");
    w.ReadSettings(ini, "1.IOW-2");
    EXPECT_EQ(w.BaseAddress, 3);

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& wr) { w.writeToStream(s, wr); });
    TWarrior copy;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.BaseAddress, 3);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& wr) { copy.writeToStream(s, wr); }), record);

    // At the program's end the handle of the loading is closed and the library goes.
    Calls();
    // Handle 256 is the one opened when the library was loaded. The driver object still exists at
    // this point and does not keep the library loaded.
    FreeIowKitLibrary();
    EXPECT_EQ(Calls(), (Lines{"IOW IowKitCloseDevice(256)", "IOW unload"}));
    EXPECT_FALSE(IowKitLibraryLoaded());
    // A second call finds nothing loaded and logs nothing, so TearDown can free the library again.
    FreeIowKitLibrary();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(IOWarriorTest, MissingLibraryWarnsAtTheDialogAndEveryStart) {
    for (const char* variant : {"none", "noread"}) {
        SCOPED_TRACE(variant);
        // The previous variant must go first, or the next one would not be loaded from its own
        // folder.
        FreeIowKitLibrary();
        UseLibraries(variant);
        messages.clear();
        Calls();
        Bench<TWarrior56> bench;
        // A read pin is set by hand, so the 5 V checked in each run shows that the idle driver
        // leaves it alone.
        bench.driver().ReadPort(0).Pins[0]->SetValue(5.0L);
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        presenter.script = [&](TPropDialog& dialog) {
            auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
            EXPECT_NE(device, nullptr);
            if (device != nullptr) { EXPECT_EQ(device->ComboEditor().Items(), (Lines{"Kein"})); }
            return 2;
        };
        bench.hardware->EditProperties();
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            // An idle driver does not wait for the device either: the step takes no time on the
            // test clock, against 10 ms with a device.
            EXPECT_EQ(TimedStep(bench), 0.0);
            EXPECT_EQ(bench.Read("R0.0"), 5.0L);
            bench.h.Stop();
        }
        // One message comes from the dialog and one from each of the two starts.
        EXPECT_EQ(messages, Lines(3, "CodeMercs\rIO-Warrior 56"));
        // A variant may be loaded and unloaded again, but no device may be opened, read or
        // written.
        for (const std::string& call : Calls()) EXPECT_TRUE(call == "IOW load" || call == "IOW unload") << call;
    }
}

}  // namespace
}  // namespace nemrix::hwtest
