// The LabJack UD drivers against a stand-in "LabJackUD" library built with the tests: it logs every
// call with its arguments (a value passed by pointer as it arrives) and answers GetResult from a
// table the test sets, so a test follows the exact batches of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "core/model/CheckRowToggle.h"
#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_LabJackUD.h"
#include "hardware/boards/IO_LabJack_UE9.h"
#include "hardware/boards/io_LabJack_U3.h"
#include "hardware/boards/io_LabJack_U6.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// Fixture for all tests here. Each test starts with the "full" library variant selected and a hook
// that collects the captions of missing-library messages, so a test can check both what the
// drivers called and what the user would have been told. The tests run drivers in two ways:
// through Bench, with a wired component and simulated steps, or directly with SimStart and SimStop
// when only the start matters.
class LabJackTest : public HardwareTest {
protected:
    // The base class is set up first and torn down last. The hook captures `this`, so it must not
    // outlive the fixture; TearDown sets it back to null for that reason.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        UseLibrary("full");
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    // Undoes what is process-wide: the loaded library, the library folder, the hook and the two
    // environment variables. Any of them left behind would reach into the next test, for example
    // as results that it did not ask for.
    void TearDown() override {
        LabJackUDLibrary().Unload();
        platform::SetVendorLibraryFolder("");
        platform::SetMissingLibraryHook(nullptr);
        unsetenv("FAKE_LJ_RESULTS");
        unsetenv("FAKE_LJ_HANDLE");
        HardwareTest::TearDown();
    }

    static void UseLibrary(const std::string& variant) {
        LabJackUDLibrary().Unload();
        platform::SetVendorLibraryFolder(std::string(NEMRIX_LABJACK_FAKE_DIR) + variant);
    }

    // Hands out the lines logged since the last read and so empties the log. The tests rely on
    // this: a bare `Calls();` drops earlier lines, and a result that is checked more than once
    // must be kept in a variable.
    Lines Calls() { return log_.Calls(); }

    // The calls whose line starts with `prefix`.
    Lines CallsStartingWith(const Lines& calls, const std::string& prefix) {
        Lines picked;
        for (const std::string& call : calls) {
            // With start position 0, rfind can match at the beginning only, so this is a plain
            // starts-with check. Prefixes should end in a comma: "AddRequest(7,20," picks the DAC
            // requests, while "AddRequest(7,20" would also take in 2006 and 2012.
            if (call.rfind(prefix, 0) == 0) picked.push_back(call);
        }
        return picked;
    }

    static std::string Request(int io, int channel, const std::string& value = "0", int x1 = 0) {
        return "AddRequest(7," + std::to_string(io) + "," + std::to_string(channel) + "," + value + "," +
               std::to_string(x1) + ",0)";
    }
    // The value is a pointer argument and is logged as it arrives, so "*v=0" also checks that the
    // driver passes in a zeroed variable, not one left from the previous channel.
    static std::string Result(int io, int channel) {
        return "GetResult(7," + std::to_string(io) + "," + std::to_string(channel) + ",*v=0)";
    }

    // Collects the reserved lines under the device's own numbering: pins of F count from 0, pins
    // of E from 8. A reservation that runs from FIO7 into EIO0 therefore shows up as {7, 8}.
    // Without `e` just the F lines are looked at.
    static std::set<int> ReservedLines(const TIOPort& f, const TIOPort* e = nullptr) {
        std::set<int> lines;
        for (int i = 0; i < f.PinCount(); ++i) {
            if (TLJPort::Reserved(*f.Pins[static_cast<std::size_t>(i)])) lines.insert(i);
        }
        if (e != nullptr) {
            for (int i = 0; i < e->PinCount(); ++i) {
                if (TLJPort::Reserved(*e->Pins[static_cast<std::size_t>(i)])) lines.insert(8 + i);
            }
        }
        return lines;
    }

    static Lines Labels(const TIOPort& port) {
        Lines labels;
        for (const auto& pin : port.Pins) labels.push_back(pin->Label);
        return labels;
    }

    // Captions passed to the missing-library hook, in order of arrival. The order and the number
    // both count, since a driver is expected to report once per start and once per dialog.
    std::vector<std::string> messages;

private:
    FakeLibraryLog log_;
};

// ===================================================================================== UE9

TEST_F(LabJackTest, UE9PortsPinsAndNames) {
    TLabJack_UE9 d;
    EXPECT_EQ(d.Name, "LabJack UE9");
    EXPECT_EQ(d.Praefix(), "UE9");
    EXPECT_EQ(d.BiboName(), "LabJack UE9");
    EXPECT_EQ(d.Beschriftung(), "LabJack UE9");
    EXPECT_EQ(d.HelpContext, 35500);
    EXPECT_EQ(d.RecordVersion, 2);
    EXPECT_EQ(d.Address, "0");
    Lines captions;
    for (const auto& port : d.SubPorts) captions.push_back(port->Name);
    EXPECT_EQ(captions, (Lines{"AIN 0..13", "DAC 0..1", "Port F", "Port E", "Port C", "Port M"}));
    EXPECT_EQ(d.AINPort().PinCount(), 14);
    EXPECT_EQ(d.AINPort().Pins[13]->Label, "AI13");
    EXPECT_EQ(d.AINPort().Pins[13]->Description, "AIN 13");
    EXPECT_TRUE(d.AINPort().Pins[13]->RangeEditable);
    EXPECT_EQ(Labels(d.DACPort()), (Lines{"DA0", "DA1"}));
    EXPECT_EQ(d.DACPort().Pins[1]->RangeMax, 4.86L);
    EXPECT_EQ(d.DACPort().Pins[1]->Direction, 1);
    EXPECT_EQ(Labels(d.DigitalPort('M')), (Lines{"MIO0", "MIO1", "MIO2"}));
    EXPECT_EQ(d.DigitalPort('C').Pins[3]->Description, "CIO 3");
    EXPECT_EQ(d.DigitalPort('E').LineOffset(), 8);
    EXPECT_EQ(d.DigitalPort('C').LineOffset(), 16);
    EXPECT_EQ(d.DigitalPort('M').LineOffset(), 20);
    EXPECT_TRUE(d.DigitalPort('E').IsInputPort);

    TLabJack_UE9_Timer_Counter t;
    ASSERT_EQ(t.SubPorts.size(), 7u);
    EXPECT_EQ(t.SubPorts[0]->Name, "Timer/Counter");
    // The port holds 16 pins in a fixed order: two counters, two resets, six timer readings and
    // six timer values. The index checks that follow depend on it; index 5 is T1R and index 15 is
    // T5V.
    EXPECT_EQ(Labels(*t.SubPorts[0]),
              (Lines{"CNT0", "CNT1", "|RST0", "|RST1", "T0R", "T1R", "T2R", "T3R", "T4R", "T5R", "T0V", "T1V", "T2V",
                     "T3V", "T4V", "T5V"}));
    EXPECT_EQ(t.SubPorts[0]->Pins[2]->Description, "Counter 0 Reset");
    EXPECT_EQ(t.SubPorts[0]->Pins[5]->Description, "Timer 1 Read");
    EXPECT_EQ(t.SubPorts[0]->Pins[15]->RangeMax, 255.0L);
    EXPECT_EQ(t.SubPorts[0]->Pins[15]->Direction, 1);
    EXPECT_EQ(t.SubPorts[0]->Pins[0]->Direction, 0);
    EXPECT_TRUE(t.DigitalPort('F').IsInputPort);
    EXPECT_FALSE(t.DigitalPort('E').IsInputPort);
    EXPECT_FALSE(t.DigitalPort('M').IsInputPort);
    EXPECT_EQ(t.TimerModes, std::vector<int32_t>(6, 10));
    EXPECT_EQ(t.Divisor, 1);
    EXPECT_EQ(LabJackTimerModes().size(), 14u);
    EXPECT_EQ(LabJackTimerModes()[10], "System timer low read (default mode)");
}

// Follows one complete run call by call. Since whole logs are compared, a changed order, an extra
// request or a missing one fails the test, even if the values read at the pins are still right.
TEST_F(LabJackTest, UE9TimerCounterRunConfiguresReservesAndStepsInOneBatch) {
    Bench<TLabJack_UE9_Timer_Counter> bench;
    auto& d = bench.driver();
    d.Address = "1";
    d.TimerCount = 2;
    d.TimerModes[0] = 0;
    d.TimerModes[1] = 10;
    d.CounterEnabled[0] = true;
    d.Divisor = 4;
    d.ClockBase = 1;  // "48 MHz"
    // Three channels are given settings that show in different places: channel 1 and channel 2
    // change their range code at the start, and channel 5 drops out of the step while its range is
    // still set at the start.
    d.AINPort().Pins[1]->Options[lj_pin::kPolarity] = 1;
    d.AINPort().Pins[2]->Options[lj_pin::kRange] = 1;  // "2,500 V"
    d.AINPort().Pins[5]->Options[lj_pin::kDisabled] = 1;
    // Each entry is request type, channel and value, separated by semicolons; a pair that is not
    // listed yields 0. Some entries are traps: 10:5=3 belongs to the disabled channel and must not
    // reach AI5, 60:1=-1 must wrap to an unsigned count, and 30:4=0.2 must read as low although it
    // is not zero.
    setenv("FAKE_LJ_RESULTS", "60:0=4.6;60:1=-1;50:0=12;10:0=1.25;10:5=3;30:3=1;30:4=0.2", 1);
    bench.Set("DA0", 2.5L);
    bench.Set("EIO1", 5.0L);
    bench.Set("T0V", 128.0L);
    Calls();

    bench.h.Start();
    // The settings go out as one batch closed by GoOne: counter 0 on, a mode for each of the two
    // enabled timers, then divisor 4, clock 1 and timer count 2. The other four timers have modes
    // as well but are not sent.
    Lines start{"OpenLabJack(9,1,\"1\",0,*h=0)",
                "ePut(7,2017,0,0,0)",
                Request(2008, 0, "1"),
                Request(2004, 0, "0"),
                Request(2004, 1, "10"),
                Request(1000, 1002, "4"),
                Request(1000, 1001, "1"),
                Request(1000, 1000, "2"),
                Request(2002, 1, "1"),
                "GoOne(7)"};
    for (int ch = 0; ch < 14; ++ch) {
        // A unipolar code is 103 plus twice the range index, so index 0 gives 103 and index 1
        // gives 105. Bipolar gives 3 whatever the range. Disabled channel 5 still gets its 103.
        const int code = ch == 1 ? 3 : ch == 2 ? 105 : 103;
        start.push_back("eGet(7,2000," + std::to_string(ch) + ",*v=" + std::to_string(code) + ",0)");
    }
    EXPECT_EQ(Calls(), start);
    EXPECT_EQ(ReservedLines(d.DigitalPort('F')), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(d.Handle, 7);

    bench.h.Step();
    Lines step;
    for (int ch = 0; ch < 14; ++ch) {
        if (ch != 5) step.push_back(Request(10, ch));
    }
    // On the first step both DACs are sent, including DA1, which nobody has set, so the outputs
    // start from a known value.
    step.push_back(Request(20, 0, "2.5"));
    step.push_back(Request(20, 1, "0"));
    for (int line = 3; line < 8; ++line) step.push_back(Request(30, line));  // FIO0..2 serve the timers
    for (int line = 8; line < 23; ++line) step.push_back(Request(40, line, line == 9 ? "1" : "0"));
    step.push_back(Request(50, 0));
    // Timer 0 runs in mode 0 and takes its value from T0V. Timer 1 is enabled too but runs in mode
    // 10 and gets no value request.
    step.push_back(Request(2006, 0, "128"));
    step.push_back(Request(60, 0));
    step.push_back(Request(60, 1));
    step.push_back("GoOne(7)");
    // Results are fetched in another order than they were requested: timers, then counters, then
    // analog and digital inputs. No GetResult may come before GoOne, as the batch has not been
    // carried out until then.
    for (const auto& [io, ch] : std::vector<std::pair<int, int>>{{60, 0}, {60, 1}, {50, 0}}) {
        step.push_back(Result(io, ch));
    }
    for (int ch = 0; ch < 14; ++ch) {
        if (ch != 5) step.push_back(Result(10, ch));
    }
    for (int line = 3; line < 8; ++line) step.push_back(Result(30, line));
    EXPECT_EQ(Calls(), step);
    // 4.6 is rounded to 5, and -1 becomes 2^32 - 1 = 4294967295. T2R and CNT1 belong to a timer
    // and a counter that are off, so they read 0 without being requested.
    EXPECT_EQ(bench.Read("T0R"), 5.0L);
    EXPECT_EQ(bench.Read("T1R"), 4294967295.0L);
    EXPECT_EQ(bench.Read("T2R"), 0.0L);
    EXPECT_EQ(bench.Read("CNT0"), 12.0L);
    EXPECT_EQ(bench.Read("CNT1"), 0.0L);
    EXPECT_EQ(bench.Read("AI0"), 1.25L);
    EXPECT_EQ(bench.Read("AI5"), 0.0L);  // disabled: not requested, reads 0.0
    EXPECT_EQ(bench.Read("FIO3"), 5.0L);
    EXPECT_EQ(bench.Read("FIO4"), 0.0L);
    EXPECT_EQ(bench.Read("FIO0"), 0.0L);

    // The second step: the DACs are unchanged and not sent again; the timer value goes every step.
    bench.h.Step();
    const Lines second = Calls();
    EXPECT_TRUE(CallsStartingWith(second, "AddRequest(7,20,").empty());
    EXPECT_EQ(CallsStartingWith(second, "AddRequest(7,2006,"), (Lines{Request(2006, 0, "128")}));
    EXPECT_EQ(CallsStartingWith(second, "AddRequest(7,40,").size(), 15u);
    bench.h.Stop();
    // Nothing closes the handle.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(LabJackTest, UE9OpensOverEthernetWhenTheAddressHoldsADot) {
    struct Case {
        const char* address;
        const char* open;
    };
    // The second argument of the open call is the connection type: 2 for an address with a dot, 1
    // for one without. The address text itself is passed on unchanged in both cases.
    for (const Case& c : {Case{"192.168.1.9", "OpenLabJack(9,2,\"192.168.1.9\",0,*h=0)"},
                          Case{"1", "OpenLabJack(9,1,\"1\",0,*h=0)"}}) {
        TLabJack_UE9 d;
        d.Address = c.address;
        Calls();
        d.SimStart();
        const Lines calls = Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), c.open);
        // The plain UE9 sends the timer defaults: divisor 1, clock 0, no timers.
        EXPECT_NE(std::find(calls.begin(), calls.end(), Request(1000, 1002, "1")), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), Request(1000, 1000, "0")), calls.end());
        d.SimStop();
    }
}

TEST_F(LabJackTest, UE9TimersAndCountersReserveLinesFromFIO0) {
    struct Case {
        int timers;
        bool counter0;
        bool counter1;
        std::set<int> reserved;
        int counter1Line;
    };
    const Case cases[] = {
        {2, true, false, {0, 1, 2}, -1},
        {2, true, true, {0, 1, 2, 3}, 3},
        {2, false, true, {0, 1, 2}, 2},
        {0, false, false, {}, -1},
        {6, true, true, {0, 1, 2, 3, 4, 5, 6, 7}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timers);
        TLabJack_UE9_Timer_Counter d;
        d.TimerCount = c.timers;
        d.CounterEnabled[0] = c.counter0;
        d.CounterEnabled[1] = c.counter1;
        d.SimStart();
        EXPECT_EQ(ReservedLines(d.DigitalPort('F')), c.reserved);
        EXPECT_EQ(d.CounterLines[1], c.counter1Line);
        d.SimStop();
    }
}

TEST_F(LabJackTest, UE9CounterResetActsOnTheFallingEdgeOnce) {
    Bench<TLabJack_UE9_Timer_Counter> bench;
    bench.driver().CounterEnabled[1] = true;
    bench.h.Start();
    Calls();
    // Reading the log empties it, so each use of this lambda counts the resets of the step just
    // made and not those of earlier ones.
    auto resets = [this] { return CallsStartingWith(Calls(), "AddRequest(7,2012,").size(); };
    const struct {
        long double level;
        // The first low level causes no reset because no high level came before it. After that a
        // reset needs 5.0 followed by 0.0; staying at 0.0 does not repeat it, and a new high level
        // arms it again.
        std::size_t resets;
    } steps[] = {{0.0L, 0}, {5.0L, 0}, {0.0L, 1}, {0.0L, 0}, {5.0L, 0}, {0.0L, 1}};
    for (const auto& s : steps) {
        bench.Set("|RST1", s.level);
        bench.h.Step();
        EXPECT_EQ(resets(), s.resets) << double(s.level);
    }
    bench.h.Stop();
}

TEST_F(LabJackTest, LabJackCountsAreUnsigned32BitIntegers) {
    const struct {
        double value;
        // The value is rounded first and then taken modulo 2^32: 4.6 gives 5, -1 gives 4294967295
        // and 4294967296 gives 0. The 2.5 that gives 2 shows that halves go to the even number.
        // NaN has no integer value and counts as 0.
        uint32_t count;
    } cases[] = {{4.6, 5}, {-1.0, 4294967295u}, {2.5, 2}, {4294967296.0, 0}, {std::nan(""), 0}, {12.0, 12}};
    for (const auto& c : cases) EXPECT_EQ(LabJackCount(c.value), c.count) << c.value;
}

TEST_F(LabJackTest, UE9AnalogChannelDialogFollowsPolarityAndTheDisableBox) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TLabJack_UE9 d;
    TPin& pin = *d.AINPort().Pins[4];
    // The script plays the user while the dialog is open, and its return value closes it: 1
    // accepts the entries, 2 cancels.
    presenter.script = [](TPropDialog& dialog) {
        // Row captions are matched byte by byte, and the umlaut is the single byte E4. The escape
        // ends there because the following t is not a hex digit.
        auto* polarity = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Polarit\xE4t"));
        auto* range = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Bereich"));
        auto* off = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
        EXPECT_TRUE(polarity != nullptr && range != nullptr && off != nullptr);
        // EXPECT does not leave the lambda, and ASSERT cannot be used in one that returns a value.
        // Without this check a missing row would be a null pointer access in the next lines.
        if (polarity == nullptr || range == nullptr || off == nullptr) return 2;
        EXPECT_EQ(range->ComboEditor().Items(), (Lines{"5,000 V", "2,500 V", "1,250 V", "0,625 V"}));
        range->ComboEditor().UserSelect(2);
        EXPECT_TRUE(range->ComboEditor().Enabled());
        // Bipolar forces "5,000 V" and locks the range.
        polarity->ComboEditor().UserSelect(1);
        EXPECT_EQ(range->ComboEditor().ItemIndex(), 0);
        EXPECT_FALSE(range->ComboEditor().Enabled());
        // Two locks overlap here. The disable box locks the polarity; clearing it frees the
        // polarity again, but the range has to stay locked because the channel is still bipolar.
        // Going back to unipolar then makes the range selectable.
        UserToggleCheck(off->CheckEditor(), true);
        EXPECT_FALSE(polarity->ComboEditor().Enabled());
        UserToggleCheck(off->CheckEditor(), false);
        EXPECT_TRUE(polarity->ComboEditor().Enabled());
        EXPECT_FALSE(range->ComboEditor().Enabled());
        polarity->ComboEditor().UserSelect(0);
        range->ComboEditor().UserSelect(3);
        return 1;
    };
    d.ChannelDialog(pin);
    EXPECT_EQ(presenter.captions, (Lines{"AIN 4"}));
    // Range index 3 stands for 0 to 0.625 V, and its code is 103 + 2 * 3 = 109.
    EXPECT_EQ(pin.RangeMin, 0.0L);
    EXPECT_EQ(pin.RangeMax, 0.625L);
    EXPECT_EQ(TLabJack_UE9AINPort::RangeCode(pin), 109);

    presenter.script = [](TPropDialog& dialog) {
        auto* polarity = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Polarit\xE4t"));
        auto* off = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
        if (polarity == nullptr || off == nullptr) return 2;
        polarity->ComboEditor().UserSelect(1);
        UserToggleCheck(off->CheckEditor(), true);
        return 1;
    };
    d.ChannelDialog(pin);
    // Disabling a channel does not discard its other settings: the bipolar limits and code 3 are
    // taken over along with the disabled mark, so they are there when the channel is enabled
    // again.
    EXPECT_EQ(pin.RangeMin, -5.0L);
    EXPECT_EQ(pin.RangeMax, 5.0L);
    EXPECT_TRUE(TLJPort::Disabled(pin));
    EXPECT_EQ(TLabJack_UE9AINPort::RangeCode(pin), 3);

    // A digital line: direction and the disable box; the handler is set again for the next pin.
    TPin& line = *d.DigitalPort('E').Pins[2];
    presenter.script = [](TPropDialog& dialog) {
        auto* direction = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
        if (direction == nullptr) return 2;
        EXPECT_EQ(direction->ComboEditor().Items(), (Lines{"Eingang", "Ausgang"}));
        direction->ComboEditor().UserSelect(1);
        return 1;
    };
    d.ChannelDialog(line);
    EXPECT_EQ(line.Direction, 1);
    EXPECT_FALSE(TLJPort::Disabled(line));
    EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
    // Cancelled: nothing changes.
    presenter.script = [](TPropDialog& dialog) {
        if (auto* direction = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"))) {
            direction->ComboEditor().UserSelect(0);
        }
        return 2;
    };
    d.ChannelDialog(line);
    EXPECT_EQ(line.Direction, 1);
}

TEST_F(LabJackTest, UE9PropertyPageRowsAndAppliedSettings) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    std::unique_ptr<TBauteil> object = CreateComponentByName("TLabJack_UE9_Timer_Counter");
    // The reference cast throws if the name yields some other kind of component. The static cast
    // after it is unchecked and relies on the name given to CreateComponentByName, so the two
    // types must be changed together.
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    auto& d = static_cast<TLabJack_UE9_Timer_Counter&>(*hardware.Driver);
    presenter.script = [](TPropDialog& dialog) {
        TPropScrollbox& page = dialog.Page();
        EXPECT_NE(FindRow(page, "(@USB: Local ID)   (@Ethernet: IP)"), nullptr);
        auto* address = dynamic_cast<TEditProp*>(FindRow(page, "Adresse (->LJControlPanel)"));
        auto* base = dynamic_cast<TComboProp*>(FindRow(page, "Base"));
        auto* mode = dynamic_cast<TComboProp*>(FindRow(page, "Timer 5"));
        auto* count = dynamic_cast<TCheckProp*>(FindRow(page, "Counter 1 enabled"));
        EXPECT_NE(FindRow(page, "Number of timers enabled"), nullptr);
        EXPECT_NE(FindRow(page, "Divisor"), nullptr);
        EXPECT_TRUE(address != nullptr && base != nullptr && mode != nullptr && count != nullptr);
        if (address == nullptr || base == nullptr || mode == nullptr || count == nullptr) return 2;
        EXPECT_EQ(base->ComboEditor().Items(), (Lines{"750 kHz", "48 MHz"}));
        // The combo index is the timer mode itself, so the default mode 10 appears as entry 10,
        // and choosing entry 7 must arrive as TimerModes[5] == 7 below.
        EXPECT_EQ(mode->ComboEditor().ItemIndex(), 10);
        EXPECT_TRUE(static_cast<bool>(PinEdit().OnPinSettings));
        address->EditEditor().SetText(QStringLiteral("10.0.0.2"));
        base->ComboEditor().UserSelect(1);
        mode->ComboEditor().UserSelect(7);
        UserToggleCheck(count->CheckEditor(), true);
        return 1;
    };
    EXPECT_EQ(hardware.EditProperties(), 1);
    EXPECT_EQ(d.Address, "10.0.0.2");
    EXPECT_EQ(d.ClockBase, 1);
    EXPECT_EQ(d.TimerModes[5], 7);
    EXPECT_TRUE(d.CounterEnabled[1]);
    EXPECT_TRUE(messages.empty());
}

// ===================================================================================== records

TEST_F(LabJackTest, UE9RecordsRoundTripAndOldOnesTakeTheBaseAddress) {
    TLabJack_UE9_Timer_Counter a;
    a.Address = "192.168.1.9";
    a.TimerCount = 3;
    a.ClockBase = 1;
    a.Divisor = 200;
    a.TimerModes = {0, 1, 2, 3, 4, 5};
    a.CounterEnabled[1] = true;
    a.AINPort().Pins[3]->Options[lj_pin::kRange] = 2;
    a.DigitalPort('F').Pins[6]->Direction = 1;
    // The direction of FIO6 was set directly on the pin, past the dialog, so the pin table has to
    // be rebuilt before the record is written.
    a.BuildPinTable();
    auto write = [](TIOInterface& d) {
        return WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    };
    const QByteArray stored = write(a);
    TLabJack_UE9_Timer_Counter b;
    ReadRecord(stored, [&](QIODevice* s, TReader& r) { b.readFromStream(s, r); });
    // Writing the copy again and comparing bytes covers every stored field at once, including
    // those not named here. The single checks after it guard against a value that is lost in the
    // same way on both writes.
    EXPECT_EQ(write(b), stored);

    EXPECT_EQ(b.Address, "192.168.1.9");
    EXPECT_EQ(b.Divisor, 200);
    EXPECT_EQ(b.TimerModes[4], 4);
    EXPECT_EQ(b.AINPort().Pins[3]->Options[lj_pin::kRange], 2);

    // A record that breaks off changes nothing.
    for (int cut : {1, 5, 40}) {
        TLabJack_UE9_Timer_Counter c;
        c.Address = "5";
        const QByteArray before = write(c);
        EXPECT_ANY_THROW(ReadRecord(stored.left(stored.size() - cut),
                                    [&](QIODevice* s, TReader& r) { c.readFromStream(s, r); }));
        EXPECT_EQ(write(c), before) << cut;
    }

    // Version 1: no address text; the base address stands in, in decimal.
    TLabJack_UE9 old;
    old.RecordVersion = 1;
    old.BaseAddress = 3;
    // The qualified call goes past the override and writes the base class part alone, which is how
    // a version 1 record without address text is made here. Reading it turns base address 3 into
    // the text "3" and leaves the version at 2.
    const QByteArray v1 = WriteRecord([&](QIODevice* s, TWriter& w) { old.TIOInterface::writeToStream(s, w); });
    TLabJack_UE9 e;
    ReadRecord(v1, [&](QIODevice* s, TReader& r) { e.readFromStream(s, r); });
    EXPECT_EQ(e.Address, "3");
    EXPECT_EQ(e.RecordVersion, 2);
}

TEST_F(LabJackTest, SettingsKeepTheAddressText) {
    QTemporaryDir dir;
    TIniFile ini((dir.path() + "/s.ini").toStdString());
    TLabJack_UE9 d;
    d.Address = "192.168.1.20";
    d.WriteSettings(ini, "HW");
    EXPECT_EQ(ini.ReadString("HW", "Name", ""), "LabJack UE9");
    EXPECT_EQ(ini.ReadString("HW", "ADDRESS", ""), "192.168.1.20");
    TLabJack_UE9 e;
    e.ReadSettings(ini, "HW");
    EXPECT_EQ(e.Address, "192.168.1.20");
    // A section that does not exist resets the address to the default "0"; the text read just
    // before must not stay in place.
    e.ReadSettings(ini, "none");
    EXPECT_EQ(e.Address, "0");
}

// ===================================================================================== U3, U6

TEST_F(LabJackTest, U3AndU6PortsPinsAndDefaults) {
    TLabJack_U3 u3;
    EXPECT_EQ(u3.Name, "LabJack U3");
    EXPECT_EQ(u3.Praefix(), "U3");
    EXPECT_EQ(u3.BiboName(), "LabJack U3");
    EXPECT_EQ(u3.RecordVersion, 1);
    EXPECT_EQ(u3.Address, "1");
    EXPECT_EQ(u3.BaseAddress, 1);
    EXPECT_EQ(u3.PinOffset, 4);
    EXPECT_EQ(u3.ClockBase, 2);
    EXPECT_EQ(u3.TimerModes, std::vector<int32_t>(2, 10));
    Lines captions;
    for (const auto& port : u3.SubPorts) captions.push_back(port->Name);
    EXPECT_EQ(captions, (Lines{"Timer/Counter", "Buzzer", "DAC", "CIO", "FIO", "EIO"}));
    // Timer ports differ in size by device: four counter and reset pins, then one reading and one
    // value per timer. That makes 4 + 2 * 2 = 8 pins for the U3 and 4 + 2 * 4 = 12 for the U6.
    EXPECT_EQ(Labels(u3.TimerPort()), (Lines{"CNT0", "CNT1", "|RST0", "|RST1", "T0R", "T1R", "T0V", "T1V"}));
    EXPECT_EQ(u3.Port('B')->Pins[0]->Label, "/BUZ");
    EXPECT_EQ(u3.Port('B')->Pins[0]->Description, "Buzzer noise (0..10)");
    EXPECT_EQ(u3.Port('F')->Pins[2]->Description, "Flexible FIO 2");
    EXPECT_EQ(u3.Port('C')->Pins[3]->Description, "Digital CIO 3");
    EXPECT_EQ(u3.Port('F')->Pins[2]->Options[lj_pin::kFunction], lj_pin::AnalogIn);
    // The kind decides which rows the channel dialog shows. Lines of kind 1 offer a direction,
    // DACs of kind 2 just the disable box, as the dialog test further down shows.
    EXPECT_EQ(u3.Port('C')->Pins[0]->Options[lj_pin::kDialogKind], 1);
    EXPECT_EQ(u3.Port('D')->Pins[1]->Options[lj_pin::kDialogKind], 2);

    TLabJack_U6 u6;
    EXPECT_EQ(u6.Praefix(), "U6");
    captions.clear();
    for (const auto& port : u6.SubPorts) captions.push_back(port->Name);
    EXPECT_EQ(captions, (Lines{"Timer/Counter", "DAC", "AIN", "CIO", "FIO", "EIO"}));
    EXPECT_EQ(u6.TimerPort().PinCount(), 12);
    EXPECT_EQ(u6.Port('A')->PinCount(), 15);
    EXPECT_EQ(u6.Port('A')->Pins[14]->Label, "TK");
    EXPECT_EQ(u6.Port('A')->Pins[14]->RangeMax, 300.0L);
    EXPECT_EQ(u6.Port('E')->Pins[7]->Description, "Digital EIO 7");
    EXPECT_EQ(u6.Port('E')->Pins[7]->Options[lj_pin::kFunction], lj_pin::DigitalIn);
}

TEST_F(LabJackTest, U3TimersAndCountersTakeLinesFromThePinOffset) {
    struct Case {
        int offset;
        int timers;
        bool counter0;
        bool counter1;
        int clock;
        std::set<int> reserved;
        bool counter0After;
    };
    const Case cases[] = {
        {4, 2, true, true, 2, {4, 5, 6, 7}, true},
        {7, 2, false, false, 2, {7, 8}, false},
        {14, 2, true, true, 2, {14, 15}, true},  // lines past EIO7 reserve nothing
        {4, 0, true, true, 3, {4}, false},       // "1 MHz / Divisor": counter 0 off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        TLabJack_U3 d;
        d.PinOffset = c.offset;
        d.TimerCount = c.timers;
        d.CounterEnabled[0] = c.counter0;
        d.CounterEnabled[1] = c.counter1;
        d.ClockBase = c.clock;
        Calls();
        d.SimStart();
        EXPECT_EQ(ReservedLines(*d.Port('F'), d.Port('E')), c.reserved);
        // The start changes the driver's own setting and does not merely leave the counter out of
        // the batch, so the flag still reads false after the start.
        EXPECT_EQ(d.CounterEnabled[0], c.counter0After);
        const Lines calls = Calls();
        EXPECT_EQ(CallsStartingWith(calls, "AddRequest(7,1000,1003,"), (Lines{Request(1000, 1003, std::to_string(c.offset))}));
        // The clock index is sent with 20 added: index 2 becomes 22 and index 3 becomes 23.
        EXPECT_EQ(CallsStartingWith(calls, "AddRequest(7,1000,1001,"), (Lines{Request(1000, 1001, std::to_string(c.clock + 20))}));
        // Reserved lines get no line function.
        for (int line : c.reserved) {
            EXPECT_TRUE(CallsStartingWith(calls, "ePut(7,2013," + std::to_string(line) + ",").empty()) << line;
        }
        d.SimStop();
    }
}

TEST_F(LabJackTest, U3RunStartsLinesAndStepsOnlyWhatIsUsedOrChanged) {
    // CIO0 an output, as the direction dialog leaves it, before the component is wired.
    Bench<TLabJack_U3> bench([](TBTHardware& hardware) {
        TIOInterface& driver = *hardware.Driver;
        // Turning CIO0 into an output changes how many inputs and outputs the component has. The
        // table is rebuilt first, then the counts are taken from the driver, then the pins are
        // named; the other way round the component would be wired with the old pins.
        static_cast<TLabJack_U3&>(driver).Port('C')->Pins[0]->Direction = 1;
        driver.BuildPinTable();
        hardware.SetInputCount(driver.InputCount);
        hardware.SetOutputCount(driver.OutputCount());
        hardware.NameInputPins();
        hardware.NameOutputPins();
    });
    auto& d = bench.driver();
    d.TimerCount = 2;
    d.CounterEnabled[0] = true;
    d.CounterEnabled[1] = true;
    d.TimerModes[0] = 0;  // PWM: its value goes every step
    TPin& fio2 = *d.Port('F')->Pins[2];
    fio2.Options[lj_pin::kNegChannel] = 17;  // "V ref"
    d.Port('F')->Pins[1]->Options[lj_pin::kDisabled] = 1;
    for (int i = 0; i < 2; ++i) d.Port('E')->Pins[static_cast<std::size_t>(i)]->Options[lj_pin::kFunction] = lj_pin::DigitalIn;
    TPin& cio0 = *d.Port('C')->Pins[0];
    setenv("FAKE_LJ_RESULTS", "15:2=1.75;10:0=0.5;30:8=1;60:0=3", 1);
    Calls();
    bench.h.Start();
    Lines start{"OpenLabJack(3,1,\"1\",0,*h=0)", "ePut(7,2017,0,0,0)", Request(1000, 1003, "4"),
                Request(2008, 0, "1"),         Request(2008, 1, "1"),  Request(2004, 0, "0"),
                Request(2004, 1, "10"),        Request(1000, 1002, "1"), Request(1000, 1001, "22"),
                Request(1000, 1000, "2"),      Request(2002, 1, "1"),  "GoOne(7)",
                "ePut(7,2002,0,1,0)",          "ePut(7,2002,1,1,0)"};
    for (int line = 16; line < 20; ++line) start.push_back("ePut(7,2013," + std::to_string(line) + ",0,0)");
    for (int line = 0; line < 4; ++line) start.push_back("ePut(7,2013," + std::to_string(line) + ",1,0)");
    for (int line = 8; line < 16; ++line) {
        start.push_back("ePut(7,2013," + std::to_string(line) + (line < 10 ? ",0,0)" : ",1,0)"));
    }
    EXPECT_EQ(Calls(), start);
    // Only the direction was set before the start; the start has brought the function into line
    // with it.
    EXPECT_EQ(cio0.Options[lj_pin::kFunction], lj_pin::DigitalOut);

    bench.Set("/BUZ", 5.0L);
    bench.Set("T0V", 20.0L);
    bench.h.Step();
    // Each line is asked for in its own way: FIO0 and FIO3 single-ended with 10, FIO2
    // differentially with 15 and negative channel 30, which is what list entry 17 turns into, and
    // EIO0 and EIO1 as digital inputs. FIO1 is disabled and missing.
    Lines step{Request(300, 0, "0"), Request(20, 0, "0"), Request(20, 1, "0"), Request(30, 17), Request(30, 18),
               Request(30, 19), Request(10, 0), Request(15, 2, "0", 30), Request(10, 3), Request(30, 8),
               Request(30, 9)};
    for (int line = 10; line < 16; ++line) step.push_back(Request(10, line));
    step.insert(step.end(), {Request(50, 0), Request(50, 1), Request(2006, 0, "20"), Request(60, 0), Request(60, 1),
                             "GoOne(7)", Result(60, 0), Result(60, 1), Result(50, 0), Result(50, 1),
                             Result(30, 17), Result(30, 18), Result(30, 19), Result(10, 0), Result(15, 2),
                             Result(10, 3), Result(30, 8), Result(30, 9)});
    for (int line = 10; line < 16; ++line) step.push_back(Result(10, line));
    EXPECT_EQ(Calls(), step);
    EXPECT_EQ(bench.Read("FIO2"), 1.75L);
    EXPECT_EQ(bench.Read("FIO1"), 0.0L);  // disabled
    EXPECT_EQ(bench.Read("FIO4"), 0.0L);  // timer 0
    EXPECT_EQ(bench.Read("EIO0"), 5.0L);
    EXPECT_EQ(bench.Read("T0R"), 3.0L);

    // The buzzer and DACs are sent on change only, the timer value every step; CIO0 kept low is
    // not written until it goes high.
    const struct {
        long double buzzer;
        // The pin is active low: 5.0 switched the buzzer off in the step above, while 0.0 and 3.0
        // switch it on with the values 50 and 30. The last row repeats the level, so nothing may
        // be sent.
        const char* expected;
    } buzz[] = {{0.0L, "AddRequest(7,300,1,50,0,0)"}, {3.0L, "AddRequest(7,300,1,30,0,0)"}, {3.0L, nullptr}};
    for (const auto& b : buzz) {
        bench.Set("/BUZ", b.buzzer);
        bench.h.Step();
        const Lines calls = Calls();
        const Lines sent = CallsStartingWith(calls, "AddRequest(7,300,");
        EXPECT_EQ(sent, b.expected == nullptr ? Lines{} : Lines{b.expected});
        EXPECT_TRUE(CallsStartingWith(calls, "AddRequest(7,20,").empty());
        EXPECT_TRUE(CallsStartingWith(calls, "AddRequest(7,40,").empty());
        EXPECT_EQ(CallsStartingWith(calls, "AddRequest(7,2006,").size(), 1u);
    }
    bench.Set("CIO0", 5.0L);
    bench.h.Step();
    EXPECT_EQ(CallsStartingWith(Calls(), "AddRequest(7,40,"), (Lines{Request(40, 16, "1")}));
    bench.h.Step();
    EXPECT_TRUE(CallsStartingWith(Calls(), "AddRequest(7,40,").empty());

    // A counter reset falling also clears timer 0 when it counts quadrature.
    d.TimerModes[0] = 8;
    bench.Set("|RST0", 5.0L);
    bench.h.Step();
    Calls();
    bench.Set("|RST0", 0.0L);
    bench.h.Step();
    const Lines reset = Calls();
    EXPECT_EQ(CallsStartingWith(reset, "AddRequest(7,2012,"), (Lines{Request(2012, 0, "1")}));
    EXPECT_EQ(CallsStartingWith(reset, "AddRequest(7,2006,"), (Lines{Request(2006, 0, "0")}));

    bench.h.Stop();
    // Stopping switches both counters off one by one and then sets the timer count to 0, which
    // gives the lines back. As on the UE9, no call closes the handle.
    EXPECT_EQ(Calls(), (Lines{"ePut(7,2008,0,0,0)", "ePut(7,2008,1,0,0)", "ePut(7,1000,1000,0,0)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LabJackTest, U6ReadsDifferentiallyAndSendsTimerValuesOnChange) {
    Bench<TLabJack_U6> bench;
    auto& d = bench.driver();
    d.TimerCount = 1;
    d.TimerModes[0] = 7;
    d.Port('A')->Pins[3]->Options[lj_pin::kNegChannel] = 1;
    bench.h.Start();
    const Lines start = Calls();
    EXPECT_EQ(start.front(), "OpenLabJack(6,1,\"1\",0,*h=0)");
    // The line functions of the AIN port, the digital ones of C, F and E (FIO4 serves timer 0).
    EXPECT_EQ(CallsStartingWith(start, "ePut(7,2013,").size(), 15u + 4u + 7u + 8u);
    bench.Set("T0V", 10.0L);
    bench.h.Step();
    const Lines first = Calls();
    // "Differential" on channel 3 measures against the next channel, so the request is of type 15
    // with x1 = 4. Channels left single-ended use type 10, as channel 14 does.
    EXPECT_NE(std::find(first.begin(), first.end(), Request(15, 3, "0", 4)), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), Result(15, 3)), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), Request(10, 14)), first.end());
    EXPECT_EQ(CallsStartingWith(first, "AddRequest(7,2006,"), (Lines{Request(2006, 0, "10")}));
    bench.h.Step();
    // Unlike mode 0 on the U3, mode 7 here sends its value just when T0V has changed: 10 once,
    // nothing on the repeated step, then 11.
    EXPECT_TRUE(CallsStartingWith(Calls(), "AddRequest(7,2006,").empty());
    bench.Set("T0V", 11.0L);
    bench.h.Step();
    EXPECT_EQ(CallsStartingWith(Calls(), "AddRequest(7,2006,"), (Lines{Request(2006, 0, "11")}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"ePut(7,1000,1000,0,0)"}));
}

TEST_F(LabJackTest, U3AndU6ChannelDialogs) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    TLabJack_U3 u3;
    TPin& fio = *u3.Port('F')->Pins[2];
    presenter.script = [](TPropDialog& dialog) {
        auto* mode = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Flexible mode"));
        auto* negative = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Neg. Channel"));
        auto* off = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
        EXPECT_TRUE(mode != nullptr && negative != nullptr && off != nullptr);
        if (mode == nullptr || negative == nullptr || off == nullptr) return 2;
        EXPECT_EQ(negative->ComboEditor().Items().size(), 19u);
        EXPECT_TRUE(negative->ComboEditor().Enabled());
        negative->ComboEditor().UserSelect(17);
        // Entry 17 was chosen just before so that the jump back to 0 can be seen; a digital line
        // has no negative channel, and a kept one would end up in the stored options.
        mode->ComboEditor().UserSelect(1);
        // Not analog: the negative channel is back to "Single ended" and locked.
        EXPECT_EQ(negative->ComboEditor().ItemIndex(), 0);
        EXPECT_FALSE(negative->ComboEditor().Enabled());
        UserToggleCheck(off->CheckEditor(), true);
        EXPECT_FALSE(mode->ComboEditor().Enabled());
        UserToggleCheck(off->CheckEditor(), false);
        return 1;
    };
    u3.ChannelDialog(fio);
    EXPECT_EQ(presenter.captions, (Lines{"Flexible FIO 2"}));
    // Direction, function and the digital mark describe the same choice and have to agree after
    // OK. Ticking and clearing the disable box in between must not alter them.
    EXPECT_EQ(fio.Direction, 1);
    EXPECT_EQ(fio.Options[lj_pin::kFunction], lj_pin::DigitalOut);
    EXPECT_EQ(fio.Options[lj_pin::kDigital], 1);
    EXPECT_EQ(fio.Options[lj_pin::kNegChannel], 0);

    // A DAC offers only the disable box.
    TPin& dac = *u3.Port('D')->Pins[0];
    presenter.script = [](TPropDialog& dialog) {
        // The row count makes sure that no direction or range row slips into the DAC dialog.
        EXPECT_EQ(dialog.Page().Rows().size(), 1u);
        auto* off = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
        if (off == nullptr) return 2;
        UserToggleCheck(off->CheckEditor(), true);
        return 1;
    };
    u3.ChannelDialog(dac);
    EXPECT_TRUE(TLJPort::Disabled(dac));
    // A CIO line: direction and function together.
    TPin& cio = *u3.Port('C')->Pins[1];
    presenter.script = [](TPropDialog& dialog) {
        auto* direction = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
        if (direction == nullptr) return 2;
        direction->ComboEditor().UserSelect(1);
        return 1;
    };
    u3.ChannelDialog(cio);
    EXPECT_EQ(cio.Direction, 1);
    EXPECT_EQ(cio.Options[lj_pin::kFunction], lj_pin::DigitalOut);

    TLabJack_U6 u6;
    TPin& ain = *u6.Port('A')->Pins[3];
    presenter.script = [](TPropDialog& dialog) {
        auto* negative = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Neg. Channel"));
        auto* off = dynamic_cast<TCheckProp*>(FindRow(dialog.Page(), "Kanal deaktivieren"));
        if (negative == nullptr || off == nullptr) return 2;
        EXPECT_EQ(negative->ComboEditor().Items(), (Lines{"Single ended", "Differential"}));
        UserToggleCheck(off->CheckEditor(), true);
        EXPECT_FALSE(negative->ComboEditor().Enabled());
        UserToggleCheck(off->CheckEditor(), false);
        negative->ComboEditor().UserSelect(1);
        return 1;
    };
    u6.ChannelDialog(ain);
    EXPECT_EQ(ain.Options[lj_pin::kNegChannel], 1);
    EXPECT_EQ(ain.Direction, 0);
}

TEST_F(LabJackTest, U3AndU6RecordsRoundTripAndKeepTheirFields) {
    TLabJack_U6 a;
    a.Address = "470012345";
    a.TimerCount = 4;
    a.PinOffset = 9;
    a.ClockBase = 5;
    a.Divisor = 17;
    a.TimerModes = {1, 2, 3, 4};
    a.CounterEnabled[0] = true;
    a.Port('A')->Pins[3]->Options[lj_pin::kNegChannel] = 1;
    a.BuildPinTable();  // as the dialog's OK does
    auto write = [](TIOInterface& d) {
        return WriteRecord([&](QIODevice* s, TWriter& w) { d.writeToStream(s, w); });
    };
    const QByteArray stored = write(a);
    TLabJack_U6 b;
    ReadRecord(stored, [&](QIODevice* s, TReader& r) { b.readFromStream(s, r); });
    EXPECT_EQ(write(b), stored);
    EXPECT_EQ(b.Address, "470012345");
    EXPECT_EQ(b.PinOffset, 9);
    EXPECT_EQ(b.TimerModes, (std::vector<int32_t>{1, 2, 3, 4}));
    // A U3 record that breaks off changes nothing.
    TLabJack_U3 u3;
    // Timer count and address are set away from the defaults of the second driver, so a partly
    // applied record would change its bytes.
    u3.TimerCount = 2;
    u3.Address = "9";
    const QByteArray u3Record = write(u3);
    TLabJack_U3 c;
    const QByteArray before = write(c);
    EXPECT_ANY_THROW(
        ReadRecord(u3Record.left(u3Record.size() - 3), [&](QIODevice* s, TReader& r) { c.readFromStream(s, r); }));
    EXPECT_EQ(write(c), before);
}

// ===================================================================================== missing

template <class Driver>
void CheckInertWithoutLibrary(std::vector<std::string>& messages, const std::string& name) {
    messages.clear();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<Driver> bench;  // placed silently
    EXPECT_TRUE(messages.empty());
    // Every LabJack board reads results: a library without GetResult serves none of them.
    EXPECT_FALSE(LabJackUDLibrary().Serves({"GetResult"}));
    for (int run = 0; run < 2; ++run) {
        bench.h.Start();
        TPin& reading = *bench.driver().SubPorts.front()->Pins[0];  // CNT0
        // The 1.5 is a marker: a step that wrote to the pin, even a 0 for a failed reading, would
        // replace it. Three steps without the device must leave it as it is.
        reading.SetValue(1.5L);
        bench.h.Step(3);
        EXPECT_EQ(reading.GetValue(), 1.5L);
        EXPECT_FALSE(bench.driver().DeviceOpen());
        bench.h.Stop();
    }
    // One message per start, not one per step and not just one for the first run. The dialog then
    // adds the third and returns 2, the same as a cancel, without being shown.
    EXPECT_EQ(messages, (Lines{name, name}));
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(LabJackTest, MissingLibraryWarnsAtTheDialogAndEveryStartAndCallsNothing) {
    // Two ways to fail: with "none" no usable library is found, and with "noresult" there is one
    // that lacks GetResult. The second must be turned down as a whole, so not even the open call
    // may appear in the log.
    for (const char* variant : {"none", "noresult"}) {
        SCOPED_TRACE(variant);
        UseLibrary(variant);
        CheckInertWithoutLibrary<TLabJack_UE9_Timer_Counter>(messages, "LabJack UE9");
        CheckInertWithoutLibrary<TLabJack_U3>(messages, "LabJack U3");
        CheckInertWithoutLibrary<TLabJack_U6>(messages, "LabJack U6");
        EXPECT_TRUE(Calls().empty());
    }
}

}  // namespace
}  // namespace nemrix::hwtest
