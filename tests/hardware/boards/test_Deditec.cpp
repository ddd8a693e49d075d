// The Deditec DELIB drivers against a stand-in "delib" library built with the tests: it logs every
// call with its arguments and answers readings from environment variables the test sets.
#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/stream/IniFile.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/io_Deditec_ReadAD.h"
#include "hardware/boards/io_Deditec_ReadDI.h"
#include "hardware/boards/io_Deditec_Timeout.h"
#include "hardware/boards/io_Deditec_WriteDA.h"
#include "hardware/boards/io_Deditec_WriteDO.h"
#include "hardware/boards/VendorBoardFixture.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class DelibTest : public VendorBoardTest {
protected:
    DelibTest() : VendorBoardTest(DelibLibrary, NEMRIX_DELIB_FAKE_DIR, {"FAKE_DELIB_DI", "FAKE_DELIB_AD"}) {}
    void TearDown() override {
        DelibRunList().clear();
        VendorBoardTest::TearDown();
    }
};

TEST_F(DelibTest, IdentityListsAndPins) {
    struct Case {
        const char* cls;
        const char* name;
        const char* bibo;
        const char* port;
        int pins;
        const char* firstLabel;
        const char* firstDescription;
        uint8_t direction;
        int32_t delay;
    };
    const Case cases[] = {
        {"TDEDITEC_ReadDI", "DELIB - Digital In", "DELIB\rDigital In", "DIN", 8, "IN1", "DIN1", 0, 5},
        {"TDEDITEC_WriteDO", "DELIB - DapiDOSet", "DELIB\rDigital Out", "DOUT", 8, "DO1", "DOUT1", 1, 5},
        {"TDEDITEC_WriteDA", "DELIB - Analog Out", "DELIB\rAnalog Out", "DA", 1, "DA", "DA", 1, 5},
        {"TDEDITEC_ReadAD", "DELIB - Analogue In", "DELIB\rAnalog In", "AD", 1, "AD", "AD", 0, 5},
        {"TDEDITEC_Timeout", "DELIB - Timeout", "DELIB\rTimeout", "Timeout", 1, "EN", "Timeout enable", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.cls);
        // The outer casts are to references, so a component of the wrong kind throws std::bad_cast
        // and fails the test instead of going on with a null pointer.
        auto& driver = dynamic_cast<TDEDITECInterface&>(*dynamic_cast<TBTHardware&>(*object).Driver);
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.BiboName(), c.bibo);
        EXPECT_EQ(driver.Praefix(), "DELIB");
        EXPECT_EQ(driver.Beschriftung(), "DELIB");
        EXPECT_EQ(driver.HelpContext, 36011);
        EXPECT_EQ(driver.Port().Name, c.port);
        // This has to be an ASSERT, because Pins[0] is read right after it.
        ASSERT_EQ(driver.Port().PinCount(), c.pins);
        const TPin& pin = *driver.Port().Pins[0];
        EXPECT_EQ(pin.Label, c.firstLabel);
        EXPECT_EQ(pin.Description, c.firstDescription);
        EXPECT_EQ(pin.Direction, c.direction);
        EXPECT_FALSE(pin.RangeEditable);
        EXPECT_EQ(driver.Port().RequestDelay(), c.delay);
        // The request delay is visible in two places, the port and option 7 of its first pin, and
        // both must agree.
        EXPECT_EQ(pin.Options[7], c.delay);
    }

    const Lines modules = DelibModuleList();
    ASSERT_EQ(modules.size(), 33u);
    EXPECT_EQ(modules[0], "0 = Kein");
    EXPECT_EQ(modules[10], "10 = Reseved");
    EXPECT_EQ(modules[14], "14 = USB-OPTOIN8/USB-RELAIS-8");
    EXPECT_EQ(modules[18], "18 = USB-TTL-32/64");
    EXPECT_EQ(modules[32], "32 = Reserved");
    // The module list follows the current language. Index 0 must be restored afterwards, because
    // other expectations compare German texts such as "0 = Kein" or "Funktion".
    SetLanguageIndex(2);
    EXPECT_EQ(DelibModuleList()[0], "0 = Aucun");
    SetLanguageIndex(0);

    // A port stores the position in the range list, while the library gets the mode code. The two
    // diverge from position 3 on: position 4 gives 65 and position 9 gives 131.
    const std::vector<uint32_t> codes = {0, 1, 2, 64, 65, 66, 128, 129, 130, 131, 132};
    ASSERT_EQ(DelibRangeList().size(), codes.size());
    for (int i = 0; i < int(codes.size()); ++i) EXPECT_EQ(DelibRangeModeCode(i), codes[std::size_t(i)]) << i;
    // Positions outside 0 to 10 fall back to code 0, on both sides of the list.
    EXPECT_EQ(DelibRangeModeCode(11), 0u);
    EXPECT_EQ(DelibRangeModeCode(-1), 0u);
    EXPECT_EQ(DelibRangeList()[5], "-2,5V...+2,5V");
}

TEST_F(DelibTest, AnalogOutputWritesWithinTheRangeOnChange) {
    Bench<TDEDITEC_WriteDA> bench;
    TDEDITEC_WriteDA& da = bench.driver();
    da.ModuleId = 1;
    da.ApplyFunction(1);  // DASetVolt
    da.Port().RangeIndex = 4;  // -5V...+5V
    da.Port().Channel = 3;
    // The value is set before Start, yet Start only opens the module and sets the mode. The output
    // itself is first written by a step.
    bench.Set("DA", 7.3L);
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"DapiOpenModule(1,0)", "DapiDASetMode(100,3,65)"}));
    EXPECT_EQ(TimedStep(bench), 5.0);
    // 7.3 lies above the -5V...+5V range and is cut to 5.0 before the call; -7.0 further down is
    // cut to -5.0 in the same way.
    EXPECT_EQ(Calls(), (Lines{"DapiDASetVolt(100,3,5.0)"}));
    bench.h.Step(3);
    EXPECT_TRUE(Calls().empty());
    bench.Set("DA", -7.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"DapiDASetVolt(100,3,-5.0)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"DapiCloseModule(100)"}));

    struct Case {
        int function;
        int range;
        long double value;
        const char* write;
    };
    // Range 7 raises 2.0 to its lower limit of 4.0, and range 6 cuts 30.0 to 20.0. Functions 0 and
    // 3 pass whole numbers, so 2.5 arrives as 2 and 64.4 as 64, and -1 goes through with its sign.
    const Case cases[] = {
        {2, 7, 2.0L, "DapiDASetmA(100,3,4.0)"},
        {2, 6, 30.0L, "DapiDASetmA(100,3,20.0)"},
        {0, 0, 2.5L, "DapiDASet(100,3,2)"},
        {0, 0, -1.0L, "DapiDASet(100,3,-1)"},
        {3, 0, 64.4L, "DapiDASetMode(100,3,64)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        da.ApplyFunction(c.function);
        da.Port().RangeIndex = c.range;
        bench.Set("DA", c.value);
        bench.h.Start();
        // Drops what Start logged, so that only the writes of the steps are compared.
        Calls();
        // Two steps with one expected write check both rules at once: a new run writes its value,
        // and an unchanged value is not written again.
        bench.h.Step(2);
        EXPECT_EQ(Calls(), Lines{c.write});
        bench.h.Stop();
        Calls();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DelibTest, TimeoutIsSetAndKeptActiveWhileEnabled) {
    Bench<TDEDITEC_Timeout> bench;
    TDEDITEC_Timeout& timeout = bench.driver();
    timeout.ModuleId = 1;
    timeout.ModuleNumber = 2;
    timeout.TimeoutPort().TimeoutSeconds = 10;
    bench.Set("EN", 5.0L);
    bench.h.Start();
    // The 10 is TimeoutSeconds. Start sets the time and then sends command 3, the same one that
    // follows when EN goes low, so a run begins disabled even though EN is already high. Command 2
    // comes with the first step.
    EXPECT_EQ(Calls(), (Lines{"DapiOpenModule(1,2)", "DapiSpecialCommand(102,2,1,10,0)",
                              "DapiSpecialCommand(102,2,3,0,0)"}));
    EXPECT_EQ(TimedStep(bench), 0.0);
    EXPECT_EQ(Calls(), (Lines{"DapiSpecialCommand(102,2,2,0,0)"}));
    // Again whenever more than half the timeout has passed since the last command.
    for (int round = 0; round < 2; ++round) {
        // Half of 10 s is 5000 ms. At exactly 5000 ms nothing is sent, one millisecond later the
        // command is repeated. The second round shows that the interval is counted from the last
        // command and not from the start of the run.
        clock.AdvanceMs(5000);
        bench.h.Step();
        EXPECT_TRUE(Calls().empty());
        clock.AdvanceMs(1);
        bench.h.Step();
        EXPECT_EQ(Calls(), (Lines{"DapiSpecialCommand(102,2,2,0,0)"}));
    }
    bench.Set("EN", 0.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"DapiSpecialCommand(102,2,3,0,0)"}));
    // Command 3 is sent once when EN drops, not in every step while it stays low.
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"DapiCloseModule(102)"}));
}

TEST_F(DelibTest, DialogChangesTheFunctionAndKeepsTheDelay) {
    Bench<TDEDITEC_ReadDI> bench;
    TDEDITEC_ReadDI& di = bench.driver();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Lines captions;
    // The script acts as the user while the dialog is open. Its return value becomes the result of
    // EditProperties; with 1 the edited values are found in the driver afterwards.
    presenter.script = [&](TPropDialog& dialog) {
        for (TProp* row : dialog.Page().Rows()) captions.push_back(row->Caption());
        auto* function = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Funktion"));
        auto* delay = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Request Delay [ms]"));
        auto* module = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Interface"));
        EXPECT_TRUE(function && delay && module);
        // The ASSERT macros return void and cannot be used in a lambda that returns int, so a
        // missing row is reported by the EXPECT above and left here before a null pointer is used.
        if (!function || !delay || !module) return 2;
        EXPECT_EQ(function->ComboEditor().Items().size(), 5u);
        EXPECT_EQ(delay->SpinEditor().Value(), 5);
        EXPECT_EQ(delay->SpinEditor().MaxValue(), 1000);
        // The selected position is the function index itself, and for the interface row below it
        // is the module id, so entry 14 gives ModuleId 14.
        function->ComboEditor().UserSelect(3);  // DapiDIGet32
        module->ComboEditor().UserSelect(14);
        delay->SpinEditor().SetValue(17);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(captions, (Lines{"DEDITEC DELIB", "Funktion", "Parameter (DELIB)", "Interface", "DevNo", "Channel",
                               "Optionen", "Request Delay [ms]", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(di.FunctionIndex, 3);
    EXPECT_EQ(di.ModuleId, 14);
    EXPECT_EQ(di.Port().PinCount(), 32);
    EXPECT_EQ(di.Port().Pins[31]->Label, "IN32");
    EXPECT_EQ(di.Port().RequestDelay(), 17);
    // The new function has 32 pins instead of 8, and the surrounding component must follow with
    // its outputs.
    EXPECT_EQ(bench.hardware->Outputs.size(), 32u);

    // A change to another function of 32 pins keeps the pins; back to 8 keeps the delay.
    di.ApplyFunction(4);
    EXPECT_EQ(di.Port().RequestDelay(), 17);
    di.ApplyFunction(1);
    EXPECT_EQ(di.Port().PinCount(), 8);
    EXPECT_EQ(di.Port().RequestDelay(), 17);

    // The timeout page has no function row and no leading heading.
    Bench<TDEDITEC_Timeout> timeout;
    // Both scripts append to the same list, so the captions of the first dialog have to go first.
    captions.clear();
    presenter.script = [&](TPropDialog& dialog) {
        for (TProp* row : dialog.Page().Rows()) captions.push_back(row->Caption());
        return 2;
    };
    EXPECT_EQ(timeout.hardware->EditProperties(), 2);
    EXPECT_EQ(captions, (Lines{"Parameter (DELIB)", "Interface", "DevNo", "Timeout [s]", "Optionen",
                               "Request Delay [ms]", "Zur Laufzeit einstellbar"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DelibTest, DevicesTakeTurnsAndWaitTheirDelay) {
    // 5 is binary 101: bits 0 and 2 are set, so IN1 and IN3 read 5.0 and IN2 reads 0.0.
    setenv("FAKE_DELIB_DI", "5", 1);
    setenv("FAKE_DELIB_AD", "10", 1);
    Bench<TDEDITEC_ReadDI> first;
    Bench<TDEDITEC_ReadAD> second;
    first.driver().ModuleId = 1;
    first.driver().Port().SetRequestDelay(20);
    second.driver().ModuleId = 2;
    second.driver().ApplyFunction(1);  // ADGetVolt
    first.h.Start();
    second.h.Start();
    // Only the analog input adds a mode call at Start; its range index 0 gives code 0.
    EXPECT_EQ(Calls(), (Lines{"DapiOpenModule(1,0)", "DapiOpenModule(2,0)", "DapiADSetMode(200,0,0)"}));
    EXPECT_EQ(DelibRunList().size(), 2u);

    // The first circuit's step serves the first device; while it waits 20 ms the nested steps
    // serve nobody.
    EXPECT_EQ(TimedStep(first), 20.0);
    EXPECT_EQ(Calls(), (Lines{"DapiDIGet8(100,0)"}));
    EXPECT_EQ(first.Read("IN1"), 5.0L);
    EXPECT_EQ(first.Read("IN2"), 0.0L);
    EXPECT_EQ(first.Read("IN3"), 5.0L);
    // The next call, from whichever circuit, serves the second device.
    EXPECT_EQ(TimedStep(first), 5.0);
    // The step was made by the first circuit, but the call and the 5 ms delay belong to the second
    // device.
    EXPECT_EQ(Calls(), (Lines{"DapiADGetVolt(200,0)"}));
    second.h.Step();
    // This reading was fetched during the first circuit's step above. The second circuit's own
    // step already served the digital input again, as the next log shows.
    EXPECT_EQ(second.Read("AD"), 2.5L);
    EXPECT_EQ(Calls(), (Lines{"DapiDIGet8(100,0)"}));
    second.h.Step();
    EXPECT_EQ(Calls(), (Lines{"DapiADGetVolt(200,0)"}));

    first.h.Stop();
    // Stopping one circuit empties the whole list, including the entry of the second, which is
    // still running. Its own Stop must cope with that, and each module is still closed once.
    EXPECT_TRUE(DelibRunList().empty());
    second.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"DapiCloseModule(100)", "DapiCloseModule(200)"}));

    // Module id 0: no open, no call, no wait.
    Bench<TDEDITEC_WriteDO> none;
    none.Set("DO1", 5.0L);
    none.h.Start();
    EXPECT_EQ(TimedStep(none), 0.0);
    none.h.Stop();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DelibTest, DigitalOutputsWriteTheirMaskOnChange) {
    Bench<TDEDITEC_WriteDO> bench;
    bench.driver().ModuleId = 18;
    bench.driver().Port().Channel = 8;
    bench.driver().Port().SetRequestDelay(0);
    bench.h.Start();
    Calls();
    bench.h.Step(2);
    // The mask 0 is written too, since nothing has been written in this run yet. The second step
    // adds no call.
    EXPECT_EQ(Calls(), (Lines{"DapiDOSet8(1800,8,0)"}));
    bench.Set("DO1", 5.0L);
    // DO1 is bit 0 and DO8 is bit 7, giving 1 + 128 = 129. A level of 2.6 already counts as high.
    bench.Set("DO8", 2.6L);
    bench.h.Step(2);
    EXPECT_EQ(Calls(), (Lines{"DapiDOSet8(1800,8,129)"}));
    bench.h.Stop();
    // The next run writes again.
    bench.h.Start();
    // The outputs have not changed since the last run, yet 129 is sent again, so the last written
    // mask must not be carried over from one run to the next.
    bench.h.Step();
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"DapiCloseModule(1800)", "DapiOpenModule(18,0)", "DapiDOSet8(1800,8,129)",
                              "DapiCloseModule(1800)"}));
}

TEST_F(DelibTest, RecordsAndSettings) {
    TDEDITEC_ReadAD stored;
    stored.ModuleId = 16;
    stored.ModuleNumber = 3;
    stored.ApplyFunction(2);
    stored.Port().Channel = 7;
    stored.Port().RangeIndex = 9;
    stored.Port().SetRequestDelay(250);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    TDEDITEC_ReadAD loaded;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { loaded.readFromStream(s, r); });
    EXPECT_EQ(loaded.ModuleId, 16);
    EXPECT_EQ(loaded.ModuleNumber, 3);
    EXPECT_EQ(loaded.FunctionIndex, 2);
    // Driver and port each hold a function index, and loading must set both.
    EXPECT_EQ(loaded.Port().FunctionIndex, 2);
    EXPECT_EQ(loaded.Port().Channel, 7);
    EXPECT_EQ(loaded.Port().RangeIndex, 9);
    EXPECT_EQ(loaded.Port().RequestDelay(), 250);
    // Writing the loaded driver again must give the same bytes, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { loaded.writeToStream(s, w); }), data);

    // A truncated record, or one with a function the driver lacks, changes nothing.
    TDEDITEC_ReadAD untouched;
    const QByteArray before = WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); });
    // Cutting the last three bytes makes the read fail late, after earlier fields were available.
    // Comparing whole records then reveals any field that was assigned before the exception.
    EXPECT_ANY_THROW(ReadRecord(data.left(data.size() - 3), [&](QIODevice* s, TReader& r) {
        untouched.readFromStream(s, r);
    }));
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { untouched.writeToStream(s, w); }), before);

    TDEDITEC_Timeout timeout;
    timeout.ModuleId = 1;
    timeout.TimeoutPort().TimeoutSeconds = 30000;
    const QByteArray timeoutData = WriteRecord([&](QIODevice* s, TWriter& w) { timeout.writeToStream(s, w); });
    TDEDITEC_Timeout timeoutCopy;
    ReadRecord(timeoutData, [&](QIODevice* s, TReader& r) { timeoutCopy.readFromStream(s, r); });
    EXPECT_EQ(timeoutCopy.TimeoutPort().TimeoutSeconds, 30000);
    EXPECT_EQ(timeoutCopy.Port().RequestDelay(), 0);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { timeoutCopy.writeToStream(s, w); }), timeoutData);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    // The settings keep the module number as four hexadecimal digits: 0x2A is written as "002A",
    // and "00FF" is read back as 255.
    loaded.ModuleNumber = 0x2A;
    loaded.WriteSettings(ini, "1.DELIB1");
    EXPECT_EQ(ini.ReadString("1.DELIB1", "Device", ""), "002A");
    EXPECT_EQ(ini.ReadString("1.DELIB1", "Name", ""), "DELIB - Analogue In");
    ini.WriteString("1.DELIB2", "Device", "00FF");
    loaded.ReadSettings(ini, "1.DELIB2");
    EXPECT_EQ(loaded.ModuleNumber, 255);
    // ReadSettings takes over the device number only; the module id stays as it was loaded from
    // the record.
    EXPECT_EQ(loaded.ModuleId, 16);
}

TEST_F(DelibTest, WithoutTheLibraryItWarnsAndStaysIdle) {
    {
        UseLibraries("missing");
        messages.clear();
        Bench<TDEDITEC_ReadAD> bench;
        bench.driver().ModuleId = 1;
        TPin& pin = *bench.driver().Port().Pins[0];
        TScriptedPresenter presenter;
        TScopedPresenter scope(presenter);
        presenter.script = [&](TPropDialog&) {
            // Checked inside the script, because the warning has to be out before the dialog
            // appears. The dialog is still shown.
            EXPECT_EQ(messages, Lines{"DELIB"});
            return 2;
        };
        EXPECT_EQ(bench.hardware->EditProperties(), 2);
        EXPECT_EQ(presenter.shown, 1);
        const int64_t before = clock.PerformanceCounter();
        for (int run = 0; run < 2; ++run) {
            bench.h.Start();
            // A value placed on the pin by hand must survive the steps, which proves that no
            // reading was stored over it.
            pin.SetValue(1.5L);
            bench.h.Step(2);
            EXPECT_EQ(pin.Value, 1.5L);
            bench.h.Stop();
        }
        // The test clock has not moved, so an idle driver does not wait its request delay either.
        EXPECT_EQ(clock.PerformanceCounter(), before);
        // One warning comes from the dialog and one from each of the two starts.
        EXPECT_EQ(messages, (Lines{"DELIB", "DELIB", "DELIB"}));
        EXPECT_TRUE(Calls().empty());
    }
}

// A library without DapiSpecialCommand: the time-out driver, the only one calling it, names the
// entry and the file at every run start and stays idle; the analog input runs.
TEST_F(DelibTest, WithoutAnEntryOnlyItsCallerWarnsAndStaysIdle) {
    UseLibraries("partial");
    Bench<TDEDITEC_Timeout> timeout;
    timeout.driver().ModuleId = 1;
    Bench<TDEDITEC_ReadAD> analog;
    analog.driver().ModuleId = 1;
    messages.clear();
    Calls();
    for (int run = 0; run < 2; ++run) {
        timeout.h.Start();
        timeout.h.Step(2);
        timeout.h.Stop();
    }
    EXPECT_EQ(messages,
              (Lines{"DELIB: libdelib.so: DapiSpecialCommand", "DELIB: libdelib.so: DapiSpecialCommand"}));
    // Not even DapiOpenModule is logged: the missing entry keeps the driver from opening its
    // module at all.
    EXPECT_TRUE(Calls().empty());
    messages.clear();
    analog.h.Start();
    analog.h.Step();
    analog.h.Stop();
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    const Lines calls = Calls();
    // rfind with position 0 tests for a prefix, so the arguments do not matter. The bracket in the
    // prefix keeps DapiADGetVolt from matching.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("DapiADGet(", 0) == 0; }))
        << ::testing::PrintToString(calls);
}

}  // namespace
}  // namespace nemrix::hwtest
