// The Velleman K8055, K8061 (and, where they share a library, K8000) drivers against stand-in vendor libraries built with the tests.
// The stand-ins append every call to a log file and answer reads from environment variables, so
// a test can follow the exact call sequence of a run, also across an unloaded library.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "common/CircuitHarness.h"
#include "core/stream/IniFile.h"
#include "core/run/RunServices.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/io_Velleman_K8000.h"
#include "hardware/boards/io_Velleman_K8000_new.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

Lines Repeat(const std::string& line, int n) { return Lines(static_cast<std::size_t>(n), line); }

Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class VellemanTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibraries("full");
        // The framework's registration gives the run its hooks into the drivers (wait callback,
        // SimPrepare); the run stepping a waiting driver relies on them.
        ASSERT_TRUE(HardwareRunHooks().SetWaitCallback);
        // Nothing of this is ever reported.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        K8055Library().Unload();
        FreeK8061Library();
        K8DLibrary().Unload();
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        for (const char* name : {"FAKE_K8055_AI", "FAKE_K8055_DI", "FAKE_K8055_C",
                                 "FAKE_K8061_AI", "FAKE_K8061_DI"}) {
            unsetenv(name);
        }
        HardwareTest::TearDown();
    }

    // The stand-in libraries of one variant folder become the program's library folder.
    static void UseLibraries(const std::string& variant) {
        platform::SetVendorLibraryFolder(std::string(NEMRIX_VELLEMAN_FAKE_DIR) + variant);
    }

    // The calls logged since the last call of Calls.
    Lines Calls() { return log_.Calls(); }


    // A board whose library is missing (or lacks an entry its driver calls): the run start says so
    // once by the board's name, its input pins keep their values, nothing but the loading is
    // logged, and the circuit runs.
    template <class Driver>
    void ExpectInertRun(const Lines& expectedCalls) {
        SCOPED_TRACE(Driver::ClassInfo().Name());
        messages.clear();
        Bench<Driver> bench;
        TIOPort& analogInputs = *bench.driver().SubPorts[0];
        analogInputs.Pins[0]->SetValue(1.25L);
        analogInputs.Pins[1]->SetValue(3.5L);
        bench.Set("AO1", 5.0L);
        bench.Set("DO1", 5.0L);
        const int64_t before = clock.PerformanceCounter();
        bench.h.Start();
        bench.h.Step(3);
        EXPECT_EQ(bench.probe->Steps, 3);
        EXPECT_EQ(bench.Read("AI1"), 1.25L);
        EXPECT_EQ(bench.Read("AI2"), 3.5L);
        EXPECT_EQ(bench.Read("DI1"), 0.0L);
        EXPECT_FALSE(bench.driver().Running);
        bench.h.Stop();
        EXPECT_EQ(clock.PerformanceCounter(), before);  // no waits
        EXPECT_EQ(Calls(), expectedCalls);
        EXPECT_EQ(messages, Lines{bench.driver().Name});
    }

    std::vector<std::string> messages;

    // Two boards of one kind started at the given card addresses; the second gets its new address
    // and is stopped and started again inside the run; both step half a second later; the run
    // stops. The calls of each of the four go into calls.
    template <class Driver>
    void TwoBoards(uint16_t first, uint16_t second, uint16_t secondAfter, std::vector<Lines>& calls) {
        Bench<Driver> a;
        Bench<Driver> b;
        a.driver().BaseAddress = first;
        b.driver().BaseAddress = second;
        a.driver().UpdatePorts();
        b.driver().UpdatePorts();
        a.h.Start();
        b.h.Start();
        calls.push_back(Calls());
        b.driver().BaseAddress = secondAfter;
        b.driver().UpdatePorts();
        RestartInsideTheRun(*b.hardware);
        calls.push_back(Calls());
        clock.AdvanceMs(500);
        a.h.Step();
        b.h.Step();
        calls.push_back(Calls());
        a.h.Stop();
        b.h.Stop();
        calls.push_back(Calls());
    }

    // The same as a row's run.
    template <class Driver>
    std::function<void(std::vector<Lines>&)> Two(uint16_t first, uint16_t second, uint16_t secondAfter) {
        return [this, first, second, secondAfter](std::vector<Lines>& calls) {
            TwoBoards<Driver>(first, second, secondAfter, calls);
        };
    }

private:
    FakeLibraryLog log_;
};

// ===================================================================================== identity

TEST_F(VellemanTest, IdentityPinsAndPorts) {
    Bench<TK8055> k8055;
    TK8055& a = k8055.driver();
    EXPECT_EQ(a.Name, "Velleman K8055");
    EXPECT_EQ(a.Praefix(), "UIO");
    EXPECT_EQ(a.BiboName(), "Velleman K8055\rUSB-Interface");
    EXPECT_EQ(a.Beschriftung(), "Velleman K8055");
    EXPECT_EQ(a.HelpContext, 35500);
    EXPECT_EQ(k8055.hardware->TypeTag, "UIO");
    Lines inputs, outputs;
    for (const auto& pin : k8055.hardware->Inputs) inputs.push_back(pin->PinLabel);
    for (const auto& pin : k8055.hardware->Outputs) outputs.push_back(pin->PinLabel);
    EXPECT_EQ(inputs, (Lines{"AO1", "AO2", "DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7", "DO8", "/RC1", "/RC2"}));
    // The component's outputs run from the driver's last output to its first.
    EXPECT_EQ(outputs, (Lines{"C2", "C1", "DI5", "DI4", "DI3", "DI2", "DI1", "AI2", "AI1"}));
    EXPECT_EQ(a.AInPort().Name, "Analogeing\xE4nge");
    EXPECT_EQ(a.CCPort().Name, "Z\xE4hler Reset");
    EXPECT_EQ(a.AInPort().Pins[1]->Description, "Analogeingang 2");
    EXPECT_EQ(a.CCPort().Pins[0]->Description, "Reset Z\xE4hler" "1");
    EXPECT_EQ(a.CInPort().Pins[1]->Description, "Z\xE4hler 2");
    EXPECT_TRUE(a.AInPort().Pins[0]->RangeEditable);
    EXPECT_FALSE(a.DInPort().Pins[0]->RangeEditable);
    EXPECT_EQ(a.CInPort().Pins[0]->RangeMax, 65535.0L);
    EXPECT_TRUE(a.CInPort().Pins[0]->RangeEditable);
    EXPECT_EQ(a.AOutPort().Pins[0]->RawMax, 255);

    Bench<TK8061> k8061;
    TK8061& b = k8061.driver();
    EXPECT_EQ(b.Praefix(), "K8061-");
    EXPECT_EQ(b.BiboName(), "Velleman K8061\rUSB-Interface");
    EXPECT_EQ(b.Beschriftung(), "Velleman K8061");
    EXPECT_EQ(k8061.hardware->Inputs.size(), 17u);
    EXPECT_EQ(k8061.hardware->Outputs.size(), 16u);
    EXPECT_EQ(k8061.hardware->Inputs[16]->PinLabel, "PWM");
    EXPECT_EQ(k8061.hardware->Outputs[15]->PinLabel, "AI1");
    const TPin& ai = *b.AInPort().Pins[7];
    EXPECT_EQ(ai.Label, "AI8");
    EXPECT_EQ(ai.RangeMax, 10.0L);
    EXPECT_EQ(ai.RawMax, 1023);
    EXPECT_EQ(b.AOutPort().Pins[0]->RawMax, 255);
    EXPECT_EQ(b.AOutPort().Pins[0]->RangeMax, 10.0L);
    const TPin& pwm = *b.PWMPort().Pins[0];
    EXPECT_EQ(b.PWMPort().Name, "PWM");
    EXPECT_EQ(pwm.Description, "Pulse width [%]");
    EXPECT_EQ(pwm.RangeMax, 100.0L);
    EXPECT_FALSE(pwm.RangeEditable);
    EXPECT_EQ(pwm.RawMax, 1023);

    SetLanguageIndex(2);
    TK8055 french;
    EXPECT_EQ(french.CCPort().Name, "Compteur reset");
    EXPECT_EQ(french.CCPort().Pins[1]->Description, "Compteur reset 2");
    SetLanguageIndex(1);
    TK8061 english;
    EXPECT_EQ(english.AOutPort().Name, "Analogue outputs");
    EXPECT_EQ(english.DInPort().Pins[2]->Description, "Digital input 3");
    EXPECT_EQ(english.PWMPort().Name, "PWM");
    SetLanguageIndex(0);
}

// ===================================================================================== runs

TEST_F(VellemanTest, K8055RunCallsTheLibraryAsTheBoardNeeds) {
    Bench<TK8055> bench;
    bench.driver().BaseAddress = 2;
    setenv("FAKE_K8055_AI", "0x10033,255", 1);  // only the low 16 bits count: 51 and 255
    setenv("FAKE_K8055_DI", "0x15", 1);
    setenv("FAKE_K8055_C", "7,65535", 1);
    bench.Set("AO1", 1.0L);   // 51
    bench.Set("AO2", 7.0L);   // beyond the range: 255
    bench.Set("DO1", 5.0L);
    bench.Set("DO3", 3.0L);
    bench.Set("/RC1", 0.0L);  // held low from the start
    bench.Set("/RC2", 5.0L);

    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"K8055 load", "K8055 OpenDevice(2)"}));
    EXPECT_EQ(bench.driver().CInPort().BaseAddress, 2);

    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8055 ReadAllAnalog()", "K8055 ReadAllDigital()", "K8055 OutputAllAnalog(51,255)",
                              "K8055 WriteAllDigital(5)", "K8055 ReadCounter(1)", "K8055 ReadCounter(2)",
                              "K8055 ResetCounter(1)"}));
    EXPECT_NEAR(double(bench.Read("AI1")), 1.0, 1e-12);
    EXPECT_NEAR(double(bench.Read("AI2")), 5.0, 1e-12);
    EXPECT_EQ(bench.Read("DI1"), 5.0L);
    EXPECT_EQ(bench.Read("DI2"), 0.0L);
    EXPECT_EQ(bench.Read("DI3"), 5.0L);
    EXPECT_EQ(bench.Read("DI5"), 5.0L);
    EXPECT_EQ(bench.Read("C1"), 7.0L);
    EXPECT_EQ(bench.Read("C2"), 65535.0L);

    // Nothing changed: inputs only, three waits of 10 ms while the circuit kept stepping.
    const int probeSteps = bench.probe->Steps;
    EXPECT_EQ(TimedStep(bench), 30.0);
    EXPECT_EQ(Calls(), (Lines{"K8055 ReadAllAnalog()", "K8055 ReadAllDigital()", "K8055 ReadCounter(1)",
                              "K8055 ReadCounter(2)"}));
    EXPECT_EQ(bench.probe->Steps, probeSteps + 31);

    // An output changed; /RC1 goes high (no call, but a wait), then low again (one reset).
    bench.Set("AO2", 2.0L);  // 102
    bench.Set("DO8", 5.0L);
    bench.Set("/RC1", 2.5L);  // not below 2.5
    EXPECT_EQ(TimedStep(bench), 60.0);
    EXPECT_EQ(Calls(), (Lines{"K8055 ReadAllAnalog()", "K8055 ReadAllDigital()", "K8055 OutputAllAnalog(51,102)",
                              "K8055 WriteAllDigital(133)", "K8055 ReadCounter(1)", "K8055 ReadCounter(2)"}));
    bench.Set("/RC1", 2.4L);
    bench.Set("/RC2", 0.0L);
    setenv("FAKE_K8055_C", "0,12", 1);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8055 ReadAllAnalog()", "K8055 ReadAllDigital()", "K8055 ReadCounter(1)",
                              "K8055 ReadCounter(2)", "K8055 ResetCounter(1)", "K8055 ResetCounter(2)"}));
    EXPECT_EQ(bench.Read("C2"), 12.0L);

    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"K8055 CloseDevice()"}));
    EXPECT_TRUE(K8055LibraryLoaded());  // stays until the program ends

    // The next run starts from fresh memories: every output is written again, and a reset input
    // still held low resets once more.
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8055 OpenDevice(2)", "K8055 ReadAllAnalog()", "K8055 ReadAllDigital()",
                              "K8055 OutputAllAnalog(51,102)", "K8055 WriteAllDigital(133)", "K8055 ReadCounter(1)",
                              "K8055 ReadCounter(2)", "K8055 ResetCounter(1)", "K8055 ResetCounter(2)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"K8055 CloseDevice()"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(VellemanTest, K8061RunLoadsAndUnloadsTheLibraryEveryTime) {
    Bench<TK8061> bench;
    bench.driver().BaseAddress = 5;
    setenv("FAKE_K8061_AI", "1023,0x10200,0,0,0,0,0,3", 1);
    setenv("FAKE_K8061_DI", "0x181", 1);
    bench.Set("AO1", 10.0L);  // 255
    bench.Set("AO2", 2.0L);   // 51
    bench.Set("DO2", 5.0L);
    bench.Set("PWM", 100.0L);  // 1023

    bench.h.Start();
    EXPECT_EQ(Calls(), Concat({{"K8061 load"}, Repeat("K8061 OpenDevice()", 8)}));
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)",
                              "K8061 OutputAllAnalog(5,255,51,0,0,0,0,0,0)", "K8061 OutputAllDigital(5,2)",
                              "K8061 OutputPWM(5,1023)"}));
    EXPECT_NEAR(double(bench.Read("AI1")), 10.0, 1e-12);
    EXPECT_NEAR(double(bench.Read("AI2")), 512.0 * 10.0 / 1023.0, 1e-12);
    EXPECT_NEAR(double(bench.Read("AI8")), 3.0 * 10.0 / 1023.0, 1e-12);
    EXPECT_EQ(bench.Read("DI1"), 5.0L);
    EXPECT_EQ(bench.Read("DI2"), 0.0L);
    EXPECT_EQ(bench.Read("DI8"), 5.0L);

    // Unchanged: the inputs are read, the analog outputs still wait.
    EXPECT_EQ(TimedStep(bench), 6.0);
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)"}));

    bench.Set("AO3", 10.0L);
    bench.Set("PWM", 25.0L);  // 255.75
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)",
                              "K8061 OutputAllAnalog(5,255,51,255,0,0,0,0,0)", "K8061 OutputPWM(5,256)"}));
    bench.Set("PWM", 150.0L);  // clamped
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)", "K8061 OutputPWM(5,1023)"}));
    bench.Set("PWM", 0.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)", "K8061 OutputPWM(5,0)"}));

    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"K8061 CloseDevices()", "K8061 unload"}));
    EXPECT_FALSE(K8061LibraryLoaded());
    EXPECT_EQ(k8061::OutputPWM, nullptr);

    // The second run loads the library again. The analog codes of AO2 .. AO8 carry over, only
    // AO1's is cleared, which still makes the first step write all eight.
    bench.h.Start();
    EXPECT_EQ(Calls(), Concat({{"K8061 load"}, Repeat("K8061 OpenDevice()", 8)}));
    const TK8061_AOutPort& ao = bench.driver().AOutPort();
    EXPECT_EQ(ao.Pins[0]->ScratchValue, -1.0L);
    EXPECT_EQ(ao.Pins[1]->ScratchValue, 51.0L);
    EXPECT_EQ(ao.Pins[2]->ScratchValue, 255.0L);
    bench.h.Step();
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(5)", "K8061 ReadAllDigital(5)",
                              "K8061 OutputAllAnalog(5,255,51,255,0,0,0,0,0)", "K8061 OutputAllDigital(5,2)",
                              "K8061 OutputPWM(5,0)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"K8061 CloseDevices()", "K8061 unload"}));
    EXPECT_TRUE(messages.empty());
}

// Two boards on one vendor library, the second stopped and started again inside the run (as a
// window of the run does it), its card address changed or not: what the library opened or started
// stays as it is for the first board, the restarted one opens only a card it had not opened, both
// go on talking to their cards, and the run's stop closes the library as ever.
struct SharedLibraryCase {
    const char* name;
    std::function<void(std::vector<Lines>&)> run;  // the calls logged at start, restart, step, stop
    Lines start;
    Lines restart;
    Lines step;  // among the calls of one step of both boards
    Lines stop;
};

TEST_F(VellemanTest, ABoardStartedAgainInsideTheRunLeavesTheLibraryToTheOtherBoard) {
    const SharedLibraryCase cases[] = {
        {"K8061", Two<TK8061>(0, 1, 1), Concat({{"K8061 load"}, Repeat("K8061 OpenDevice()", 16)}),
         {}, {"K8061 ReadAllAnalog(0)", "K8061 ReadAllAnalog(1)"}, {"K8061 CloseDevices()", "K8061 unload"}},
        {"K8055", Two<TK8055>(0, 1, 1), {"K8055 load", "K8055 OpenDevice(0)", "K8055 OpenDevice(1)"},
         {}, {"K8055 ReadAllAnalog()", "K8055 ReadAllAnalog()"}, {"K8055 CloseDevice()", "K8055 CloseDevice()"}},
        {"K8055 moved", Two<TK8055>(0, 1, 3),
         {"K8055 load", "K8055 OpenDevice(0)", "K8055 OpenDevice(1)"}, {"K8055 OpenDevice(3)"},
         {"K8055 ReadAllAnalog()", "K8055 ReadAllAnalog()"}, {"K8055 CloseDevice()", "K8055 CloseDevice()"}},
        // LPT2, cards 0 and 1 (then 2).
        {"K8000", Two<TK8000>(0x01, 0x11, 0x21),
         {"K8D load", "K8D Start_K8000()", "K8D SelectI2CprinterPort(2)", "K8D ConfigAllIOasOutput()",
          "K8D Start_K8000()", "K8D SelectI2CprinterPort(2)", "K8D ConfigAllIOasOutput()"},
         {"K8D SelectI2CprinterPort(2)"}, {"K8D ReadIOchip(0)", "K8D ReadIOchip(4)"},
         {"K8D Stop_K8000()", "K8D Stop_K8000()"}},
        // Card 0 at $378 and at $278.
        {"K8000N", Two<TK8000N>(0x378, 0x278, 0x278),
         {"K8D load", "K8D Start_K8000()", "K8D SetI2CprinterPortAddress(888)", "K8D ConfigAllIOasOutput()",
          "K8D Start_K8000()", "K8D SetI2CprinterPortAddress(632)", "K8D ConfigAllIOasOutput()"},
         {"K8D SetI2CprinterPortAddress(632)"}, {"K8D ReadIOchip(0)", "K8D ReadIOchip(0)"},
         {"K8D Stop_K8000()", "K8D Stop_K8000()"}},
    };
    for (const SharedLibraryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row loads its library afresh.
        K8055Library().Unload();
        K8DLibrary().Unload();
        Calls();
        std::vector<Lines> calls;
        c.run(calls);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0], c.start);
        EXPECT_EQ(calls[1], c.restart);
        Lines step = calls[2];
        Lines expected = c.step;
        std::sort(step.begin(), step.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(std::includes(step.begin(), step.end(), expected.begin(), expected.end()))
            << ::testing::PrintToString(calls[2]);
        EXPECT_EQ(calls[3], c.stop);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(VellemanTest, ARunStoppedWhileAPortWaitsCallsNothingMore) {
    TK8061 driver;
    driver.BaseAddress = 1;
    driver.SimStart();
    int nestedSteps = 0;
    // The circuit stops the run from inside the first wait: the library is gone afterwards.
    driver.SetWaitCallbacks([&] {
        ++nestedSteps;
        driver.SimStop();
    });
    Calls();
    driver.MachEsJetzt();
    EXPECT_EQ(nestedSteps, 1);
    EXPECT_EQ(Calls(), (Lines{"K8061 ReadAllAnalog(1)", "K8061 CloseDevices()", "K8061 unload"}));
    driver.MachEsJetzt();
    EXPECT_TRUE(Calls().empty());
}

// ===================================================================================== missing

TEST_F(VellemanTest, MissingLibrariesLeaveTheBoardsInert) {
    UseLibraries("none");
    ExpectInertRun<TK8055>({});
    ExpectInertRun<TK8061>({});
    EXPECT_FALSE(K8055LibraryLoaded());
    EXPECT_FALSE(K8061LibraryLoaded());

    // A library that lacks an entry its driver calls is opened, found wanting and closed again.
    UseLibraries("noreset");
    ExpectInertRun<TK8055>({"K8055 load", "K8055 unload"});
    EXPECT_EQ(k8055d::OpenDevice, nullptr);
    UseLibraries("nopwm");
    ExpectInertRun<TK8061>({"K8061 load", "K8061 unload"});
    EXPECT_EQ(k8061::OpenDevice, nullptr);

    // Installed while the program runs: the next start finds it.
    UseLibraries("full");
    Bench<TK8055> bench;
    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"K8055 load", "K8055 OpenDevice(0)"}));
    bench.h.Stop();
}

TEST_F(VellemanTest, TheDebounceEntryIsNotNeeded) {
    UseLibraries("nodebounce");
    Bench<TK8055> bench;
    bench.Set("/RC2", 0.0L);
    bench.h.Start();
    bench.h.Step();
    EXPECT_TRUE(K8055LibraryLoaded());
    EXPECT_EQ(k8055d::SetCounterDebounceTime, nullptr);
    const Lines calls = Calls();
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[1], "K8055 OpenDevice(0)");
    EXPECT_EQ(calls.back(), "K8055 ResetCounter(2)");
    bench.h.Stop();

    // With the complete library the entry is there, and still never called.
    K8055Library().Unload();
    UseLibraries("full");
    ASSERT_TRUE(LoadK8055Library());
    EXPECT_NE(k8055d::SetCounterDebounceTime, nullptr);
}

// ===================================================================================== settings

TEST_F(VellemanTest, AddressRowAndSettings) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    struct Case {
        const char* driverClass;
        const char* row;
        int maximum;
    };
    for (const Case& c : {Case{"TK8055", "Adresse [0..3]", 3}, Case{"TK8061", "Adresse [0..7]", 7}}) {
        SCOPED_TRACE(c.driverClass);
        std::unique_ptr<TBauteil> object = CreateComponentByName(c.driverClass);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        TIOInterface& driver = *hardware.Driver;
        driver.BaseAddress = 1;
        presenter.script = [&](TPropDialog& dialog) {
            auto* row = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), c.row));
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            EXPECT_EQ(row->SpinEditor().MinValue(), 0);
            EXPECT_EQ(row->SpinEditor().MaxValue(), c.maximum);
            EXPECT_EQ(row->SpinEditor().Value(), 1);
            EXPECT_EQ(PinEdit().Portliste().size(), driver.SubPorts.size());
            row->SpinEditor().SetValue(c.maximum);
            return 1;
        };
        EXPECT_EQ(hardware.EditProperties(), 1);
        EXPECT_EQ(driver.BaseAddress, c.maximum);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
        driver.WriteSettings(ini, "1.UIO1");
        EXPECT_EQ(ini.ReadString("1.UIO1", "Device", ""), c.maximum == 3 ? "0003" : "0007");
        EXPECT_EQ(ini.ReadString("1.UIO1", "Name", ""), driver.Name);
        EXPECT_EQ(ini.ReadString("1.UIO1", "Basisadresse", "none"), "none");
        ini.WriteString("1.UIO2", "Device", "0002");
        driver.ReadSettings(ini, "1.UIO2");
        EXPECT_EQ(driver.BaseAddress, 2);
        driver.ReadSettings(ini, "missing");
        EXPECT_EQ(driver.BaseAddress, 0);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
