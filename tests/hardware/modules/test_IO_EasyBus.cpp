// The EasyBus driver on a stand-in "B32E.drv" that logs its calls and holds its transfers until
// the test releases them: the lists and the page, one transfer per falling trigger on a thread of
// its own with BSY around it, the round robin of several drivers, a stop during a transfer, a
// library without EBTransmit, record and settings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/IO_EasyBus.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// The stand-in as the test reaches it: the same loaded copy the driver calls.
class FakeEasyBus {
public:
    FakeEasyBus() {
        handle_ = dlopen((std::string(NEMRIX_FAKE_EASYBUS_DIR) + "full/libB32E.so").c_str(), RTLD_NOW);
        EXPECT_NE(handle_, nullptr) << dlerror();
        if (handle_ == nullptr) return;
        reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeEasyBus_Reset"));
        script_ = reinterpret_cast<void (*)(double, int32_t, int32_t)>(dlsym(handle_, "FakeEasyBus_Script"));
        hold_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeEasyBus_Hold"));
        release_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeEasyBus_Release"));
        entered_ = reinterpret_cast<int (*)()>(dlsym(handle_, "FakeEasyBus_Entered"));
        reset_();
    }
    ~FakeEasyBus() {
        if (handle_ == nullptr) return;
        release_();
        dlclose(handle_);
    }
    FakeEasyBus(const FakeEasyBus&) = delete;
    FakeEasyBus& operator=(const FakeEasyBus&) = delete;

    void Script(double value, int32_t integer, int32_t priority) { script_(value, integer, priority); }
    void Hold() { hold_(); }
    void Release() { release_(); }
    void Reset() { reset_(); }
    int Entered() const { return entered_(); }

private:
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    void (*script_)(double, int32_t, int32_t) = nullptr;
    void (*hold_)() = nullptr;
    void (*release_)() = nullptr;
    int (*entered_)() = nullptr;
};

class EasyBusTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_FAKE_EASYBUS_DIR) + "full/");
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        fake.Release();
        FreeEasyBusLibrary();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        HardwareTest::TearDown();
    }
    // The driver's transfer has returned (bounded: a transfer that never returns fails the test).
    // The fake has seen `count` transfers begin (bounded like AwaitTransfer).
    void AwaitEntered(int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fake.Entered() < count && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_EQ(fake.Entered(), count);
    }
    static void AwaitTransfer(TEasyBus& driver) {
        ASSERT_NE(driver.Thread, nullptr);
        ASSERT_TRUE(driver.Thread->WaitFor(10000));
    }
    static void Configure(Bench<TEasyBus>& bench, uint16_t address, int32_t function, int32_t com = 3) {
        bench.driver().BaseAddress = address;
        bench.driver().UpdatePorts();
        bench.driver().FunctionNumber = function;
        bench.driver().ComIndex = com;
    }
    // A falling trigger over two steps.
    static void Trigger(Bench<TEasyBus>& bench) {
        bench.Set("|TRG", 5.0L);
        bench.h.Step();
        bench.Set("|TRG", 0.0L);
    }
    Lines Calls() { return log_.Calls(); }

    FakeEasyBus fake;
    Lines messages;

private:
    FakeLibraryLog log_;
};

TEST_F(EasyBusTest, ConverterFunctionAndComLists) {
    const Lines& converters = EasyBusConverterItems();
    ASSERT_EQ(converters.size(), 20u);
    const struct {
        std::size_t index;
        const char* text;
    } converterCases[] = {{0, "0 EB2000"}, {1, "1 EB3000"}, {2, "2 "}, {6, "6 EBW1,EBW64,EBW240"},
                          {7, "7 EBW64E (universal Echo)"}, {8, "8 GRS3100, GRS3105 (for hand-held devices)"},
                          {19, "19 "}};
    for (const auto& c : converterCases) EXPECT_EQ(converters[c.index], c.text);

    const Lines& functions = EasyBusFunctionItems();
    ASSERT_EQ(functions.size(), 513u);
    const struct {
        std::size_t index;
        const char* text;
    } functionCases[] = {{0, "0 EB_GetValue"}, {2, "2"}, {14, "14 EB_GetAddress"}, {203, "203 EB_GetBatteryState"},
                         {214, "214 EB_GetSlopeCorrection"}, {254, "254 EB_GetSoftwareInfo"}, {255, "255"},
                         {512, "512"}};
    for (const auto& c : functionCases) EXPECT_EQ(functions[c.index], c.text);
    EXPECT_EQ(std::count_if(functions.begin(), functions.end(),
                            [](const std::string& f) { return f.find(" EB_") != std::string::npos; }),
              61);

    const Lines& coms = EasyBusComItems();
    ASSERT_EQ(coms.size(), 31u);
    EXPECT_EQ(coms.front(), "Kein");
    EXPECT_EQ(coms.back(), "COM 30");
}

TEST_F(EasyBusTest, ThePageSetsComConverterAddressAndFunction) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TEasyBus> bench;
    presenter.script = [&](TPropDialog& dialog) {
        auto* com = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "COM"));
        auto* converter = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Converter"));
        auto* address = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Adresse [0..255]"));
        auto* function = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Function"));
        EXPECT_TRUE(com && converter && address && function);
        if (!(com && converter && address && function)) return 2;
        EXPECT_EQ(com->ComboEditor().ComboWidth(), 80);
        EXPECT_EQ(converter->ComboEditor().ComboWidth(), 250);
        EXPECT_EQ(function->ComboEditor().ComboWidth(), 250);
        EXPECT_EQ(address->SpinEditor().SpinWidth(), 60);
        EXPECT_EQ(address->SpinEditor().MaxValue(), 255);
        EXPECT_EQ(converter->ComboEditor().ItemIndex(), 8);  // the default converter
        com->ComboEditor().UserSelect(30);
        converter->ComboEditor().UserSelect(1);
        address->SpinEditor().SetValue(5);
        function->ComboEditor().UserSelect(254);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TEasyBus& driver = bench.driver();
    EXPECT_EQ(driver.ComIndex, 30);
    EXPECT_EQ(driver.ConverterType, 1);
    EXPECT_EQ(driver.BaseAddress, 5);
    EXPECT_EQ(driver.Send().BaseAddress, 5);
    EXPECT_EQ(driver.FunctionNumber, 254);
}

TEST_F(EasyBusTest, AFallingTriggerRunsOneTransferOnItsThreadWithBusyAroundIt) {
    Bench<TEasyBus> bench;
    Configure(bench, 5, 0);
    bench.Set("VAL", 1.5L);
    bench.Set("INT", 2.6L);
    bench.Set("PRI", 4.4L);
    bench.h.Start();
    EXPECT_EQ(Calls(), Lines{"EBOpenCom(3,4800,8)"});
    fake.Hold();
    fake.Script(21.5, 7, 2);
    Trigger(bench);
    EXPECT_EQ(bench.Read("BSY"), 0.0L);
    bench.h.Step();  // the falling trigger: the transfer starts
    EXPECT_EQ(bench.Read("BSY"), 5.0L);
    // A trigger while the transfer runs merges with the pending one.
    Trigger(bench);
    bench.h.Step();
    EXPECT_EQ(bench.Read("BSY"), 5.0L);
    EXPECT_EQ(bench.Read("VAL"), 0.0L);
    fake.Release();
    AwaitTransfer(bench.driver());
    bench.h.Step();  // the results show
    EXPECT_EQ(bench.Read("VAL"), 21.5L);
    EXPECT_EQ(bench.Read("INT"), 7.0L);
    EXPECT_EQ(bench.Read("PRI"), 2.0L);
    EXPECT_EQ(bench.Read("BSY"), 5.0L);
    bench.h.Step();
    EXPECT_EQ(bench.Read("BSY"), 0.0L);
    bench.h.Step(3);
    EXPECT_EQ(fake.Entered(), 1);
    EXPECT_EQ(Calls(), (Lines{"EBTransmit(5,0,4,1.5,3)", "EBTransmit=2,21.5,7"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), Lines{"EBCloseCom()"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(EasyBusTest, DriversTakeTurnsOneTransferAtATime) {
    Bench<TEasyBus> first;
    Bench<TEasyBus> second;
    Configure(first, 1, 0, 3);
    Configure(second, 2, 14, 4);
    second.driver().ConverterType = 6;
    first.h.Start();
    second.h.Start();
    EXPECT_EQ(EasyBusRunList(), (std::vector<TEasyBus*>{&first.driver(), &second.driver()}));
    EXPECT_EQ(Calls(), (Lines{"EBOpenCom(3,4800,8)", "EBOpenCom(4,4800,6)"}));
    const auto step = [&] {
        first.h.Step();
        second.h.Step();
    };

    // Both triggered in one step: the first in run-start order transfers first.
    fake.Hold();
    first.Set("|TRG", 5.0L);
    second.Set("|TRG", 5.0L);
    step();
    first.Set("|TRG", 0.0L);
    second.Set("|TRG", 0.0L);
    step();
    step();
    EXPECT_EQ(second.Read("BSY"), 5.0L);
    EXPECT_EQ(second.driver().Thread, nullptr);
    AwaitEntered(1);
    EXPECT_EQ(Calls(), Lines{"EBTransmit(1,0,0,0,0)"});
    fake.Release();
    AwaitTransfer(first.driver());
    fake.Hold();
    step();  // the first's results show, then the second starts in the same round
    EXPECT_EQ(first.driver().Thread, nullptr);
    ASSERT_NE(second.driver().Thread, nullptr);
    fake.Release();
    AwaitTransfer(second.driver());
    step();
    EXPECT_EQ(Calls(), (Lines{"EBTransmit=0,0,0", "EBTransmit(2,14,0,0,0)", "EBTransmit=0,0,0"}));
    EXPECT_EQ(EasyBusTurn(), 0);

    // An idle driver passes the turn at once.
    Trigger(second);
    step();
    ASSERT_NE(second.driver().Thread, nullptr);
    AwaitTransfer(second.driver());
    step();
    EXPECT_EQ(fake.Entered(), 3);

    // Every driver closes the bus at its stop; the first stop frees the list.
    first.h.Stop();
    EXPECT_TRUE(EasyBusRunList().empty());
    second.h.Stop();
    Lines closes = Calls();
    std::erase_if(closes, [](const std::string& line) { return line.rfind("EBTransmit", 0) == 0; });
    EXPECT_EQ(closes, (Lines{"EBCloseCom()", "EBCloseCom()"}));
}

// An EasyBus driver stopped and started again inside the run (as a window of the run does it)
// while another is on the bus: the bus stays open for the other and the turn stays with the driver
// that had it, so at most one transfer runs in the whole program: the other's transfer keeps the
// turn until its results show, the restarted driver's own transfer holds the bus until it returns.
// Started again with another COM index, the driver opens the bus with it at its first turn.
TEST_F(EasyBusTest, ADriverStartedAgainInsideTheRunLeavesTheBusAndTheTurnToTheOthers) {
    const struct {
        const char* name;
        bool restartedTransfers;
        int32_t com;
    } cases[] = {{"while the other transfers", false, 3},
                 {"while it transfers itself", true, 3},
                 {"with another COM index", false, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench<TEasyBus> first;
        Bench<TEasyBus> second;
        Configure(first, 1, 0, 3);
        Configure(second, 2, 14, 3);
        first.h.Start();
        second.h.Start();
        const auto step = [&] {
            first.h.Step();
            second.h.Step();
        };
        const auto trigger = [&](Bench<TEasyBus>& bench) {
            bench.Set("|TRG", 5.0L);
            step();
            bench.Set("|TRG", 0.0L);
            step();
        };
        Bench<TEasyBus>& transferring = c.restartedTransfers ? first : second;
        Bench<TEasyBus>& waiting = c.restartedTransfers ? second : first;
        fake.Hold();
        trigger(transferring);
        step();
        AwaitEntered(1);
        Calls();
        first.driver().ComIndex = c.com;
        RestartInsideTheRun(*first.hardware);
        // Nothing closes or opens the bus now.
        EXPECT_EQ(Calls(), Lines{});
        trigger(waiting);
        step();
        step();
        EXPECT_EQ(waiting.driver().Thread, nullptr);
        EXPECT_EQ(waiting.Read("BSY"), 5.0L);
        EXPECT_EQ(fake.Entered(), 1);
        fake.Release();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (EasyBusTransfersRunning() > 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        ASSERT_EQ(EasyBusTransfersRunning(), 0);
        for (int k = 0; k < 4 && waiting.driver().Thread == nullptr; ++k) step();
        ASSERT_NE(waiting.driver().Thread, nullptr);
        AwaitTransfer(waiting.driver());
        step();  // the results show; BSY falls in the next step
        step();
        EXPECT_EQ(waiting.Read("BSY"), 0.0L);
        EXPECT_EQ(fake.Entered(), 2);
        Lines expected;
        if (!c.restartedTransfers) expected.push_back("EBTransmit=0,0,0");  // the other's results
        if (c.com != 3) expected.push_back("EBOpenCom(5,4800,8)");
        expected.push_back(c.restartedTransfers ? "EBTransmit(2,14,0,0,0)" : "EBTransmit(1,0,0,0,0)");
        expected.push_back("EBTransmit=0,0,0");
        Lines calls = Calls();
        // The left transfer's results come back on its own thread whenever it returns.
        if (c.restartedTransfers) std::erase(calls, std::string("EBTransmit=0,0,0"));
        if (c.restartedTransfers) std::erase(expected, std::string("EBTransmit=0,0,0"));
        EXPECT_EQ(calls, expected);
        first.h.Stop();
        second.h.Stop();
        EXPECT_EQ(Calls(), (Lines{"EBCloseCom()", "EBCloseCom()"}));
        fake.Reset();
    }
}

// A transfer that has returned when the run stops is joined at once (the stop waits no time) and
// its result, which no step took over, is dropped: the pins keep their values, in this run and
// the next.
TEST_F(EasyBusTest, AStopTakesTheResultOfATransferThatReturnsInTime) {
    Bench<TEasyBus> bench;
    Configure(bench, 9, 1);
    bench.h.Start();
    fake.Hold();
    fake.Script(7.5, 3, 2);
    Trigger(bench);
    bench.h.Step();
    ASSERT_NE(bench.driver().Thread, nullptr);
    AwaitEntered(1);
    fake.Release();
    ASSERT_TRUE(bench.driver().Thread->WaitFor(10000));
    const int64_t before = clock.PerformanceCounter();
    bench.h.Stop();
    EXPECT_EQ(clock.PerformanceCounter() - before, 0);
    EXPECT_EQ(bench.driver().Thread, nullptr);
    EXPECT_EQ(EasyBusTransfersRunning(), 0);
    EXPECT_EQ(Calls(), (Lines{"EBOpenCom(3,4800,8)", "EBTransmit(9,1,0,0,0)", "EBTransmit=2,7.5,3", "EBCloseCom()"}));
    for (const char* pin : {"VAL", "INT", "PRI"}) EXPECT_EQ(bench.Read(pin), 0.0L) << pin;
    bench.h.Start();
    bench.h.Step(2);
    for (const char* pin : {"VAL", "INT", "PRI", "BSY"}) EXPECT_EQ(bench.Read(pin), 0.0L) << pin;
    bench.h.Stop();
    EXPECT_EQ(fake.Entered(), 1);
}

TEST_F(EasyBusTest, AStopLeavesATransferThatDoesNotReturnAndDropsItsResult) {
    Bench<TEasyBus> bench;
    Configure(bench, 9, 1);
    bench.h.Start();
    fake.Hold();
    fake.Script(7.5, 3, 2);
    Trigger(bench);
    bench.h.Step();
    ASSERT_NE(bench.driver().Thread, nullptr);
    AwaitEntered(1);
    // The transfer hangs until the test releases it: the stop waits 250 ms of the program's clock
    // for it, no longer, and closes the bus.
    const int64_t before = clock.PerformanceCounter();
    bench.h.Stop();
    EXPECT_EQ(clock.PerformanceCounter() - before, 250 * clock.PerformanceFrequency() / 1000);
    EXPECT_EQ(bench.driver().Thread, nullptr);
    EXPECT_EQ(Calls(), (Lines{"EBOpenCom(3,4800,8)", "EBTransmit(9,1,0,0,0)", "EBCloseCom()"}));
    EXPECT_EQ(EasyBusTransfersRunning(), 1);
    // The library stays while the abandoned transfer is inside it.
    FreeEasyBusLibrary();
    EXPECT_TRUE(EasyBusLibrary().Loaded());

    // The next run starts afresh; the late result of the abandoned transfer shows nowhere.
    bench.h.Start();
    bench.h.Step(2);
    EXPECT_EQ(bench.Read("BSY"), 0.0L);
    fake.Release();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (EasyBusTransfersRunning() > 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(EasyBusTransfersRunning(), 0);
    bench.h.Step(2);
    EXPECT_EQ(bench.Read("VAL"), 0.0L);
    EXPECT_EQ(bench.Read("INT"), 0.0L);
    bench.h.Stop();
    EXPECT_EQ(fake.Entered(), 1);
}

TEST_F(EasyBusTest, WithoutEBTransmitTheRunStartAsksForTheLibraryAndCallsNothing) {
    platform::SetVendorLibraryFolder(std::string(NEMRIX_FAKE_EASYBUS_DIR) + "notransmit/");
    Bench<TEasyBus> bench;
    Configure(bench, 5, 0);
    bench.h.Start();
    EXPECT_FALSE(bench.driver().Running);
    Trigger(bench);
    bench.h.Step(3);
    EXPECT_EQ(bench.Read("BSY"), 0.0L);
    bench.h.Stop();
    EXPECT_EQ(messages, Lines{"EasyBus - EBTransmit"});
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(EasyBusTest, NamesPinsRecordAndSettings) {
    TEasyBus driver;
    EXPECT_EQ(driver.Name, "EasyBus - EBTransmit");
    EXPECT_EQ(driver.Praefix(), "EsyB-");
    EXPECT_EQ(driver.BiboName(), "EasyBus");
    EXPECT_EQ(driver.Beschriftung(), "EasyBus");
    EXPECT_EQ(driver.InputCount, 4);
    EXPECT_EQ(driver.Send().Name, "Send");
    EXPECT_EQ(driver.Receive().Name, "Receive");
    const Lines inputs = {"VAL", "INT", "PRI", "|TRG"};
    const Lines outputs = {"VAL", "INT", "PRI", "BSY"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(driver.Send().PinAt(i).Label, inputs[static_cast<std::size_t>(i)]);
        EXPECT_EQ(driver.Receive().PinAt(i).Label, outputs[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(driver.Send().PinAt(3).Description, "Trigger transmission");
    EXPECT_EQ(driver.Receive().PinAt(3).Description, "Busy");

    driver.ConverterType = 19;
    driver.ComIndex = 30;
    driver.FunctionNumber = 512;
    driver.BaseAddress = 0xFE;
    driver.UpdatePorts();
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TEasyBus copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.ConverterType, 19);
    EXPECT_EQ(copy.ComIndex, 30);
    EXPECT_EQ(copy.FunctionNumber, 512);
    EXPECT_EQ(copy.Send().BaseAddress, 0xFE);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);

    // A field out of its range: the read fails and the driver keeps its fields.
    const struct {
        int32_t converter, com, function;
    } bad[] = {{20, 0, 0}, {-1, 0, 0}, {0, 31, 0}, {0, 0, 513}};
    for (const auto& c : bad) {
        const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) {
            driver.TIOInterface::writeToStream(s, w);
            w.WriteInteger(c.converter);
            w.WriteInteger(c.com);
            w.WriteInteger(c.function);
        });
        TEasyBus target;
        EXPECT_THROW(ReadRecord(record, [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }), EReadError);
        EXPECT_EQ(target.ConverterType, 8);
        EXPECT_EQ(target.ComIndex, 0);
        EXPECT_EQ(target.FunctionNumber, 0);
    }

    QTemporaryDir dir;
    TIniFile ini(dir.filePath("Hardware.ini").toStdString());
    driver.WriteSettings(ini, "EB");
    EXPECT_EQ(ini.ReadString("EB", "Name", ""), "EasyBus - EBTransmit");
    EXPECT_EQ(ini.ReadString("EB", "Device", ""), "00FE");
    TEasyBus fromSettings;
    fromSettings.ReadSettings(ini, "EB");
    EXPECT_EQ(fromSettings.BaseAddress, 0xFE);
    EXPECT_EQ(fromSettings.Send().BaseAddress, 0xFE);
    fromSettings.ReadSettings(ini, "absent");
    EXPECT_EQ(fromSettings.BaseAddress, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
