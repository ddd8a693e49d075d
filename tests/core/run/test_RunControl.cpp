// The run control: start and stop sequences, fast slices, slow ticks, the status tick with the step
// rate, errors during a run, the speed setting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/Bt_nand.h"
#include "core/stream/IniFile.h"
#include "core/run/Netze.h"
#include "core/run/RunControl.h"
#include "core/run/RunServices.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitTimer.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestProbe;
using test::TTestSource;

// One log shared by the hooks, the components and the TCP callbacks, so that a test can compare
// the order of calls across all of them. SetUp empties it.
std::vector<std::string> g_calls;

void Record(const std::string& call) { g_calls.push_back(call); }

// Logs the actions the run control asks of the program and answers its questions from plain
// fields. The questions and ShowValueHint are not logged, so polling them does not disturb the
// exact sequences compared below.
class TRecordingRunHooks : public TRunHooks {
public:
    bool Runtime = false;
    bool Auto = false;
    // Not owned. Tests that set it put it back to null before they stop the run.
    TBauteilPin* Hovered = nullptr;
    std::vector<std::string> Errors;
    std::string Status;
    // Starts as a dash so that a hint cleared to empty text can be told from no hint call at all.
    std::string Hint = "-";

    bool RuntimeMode() override { return Runtime; }
    std::string ProjectFileName() override { return Project; }
    bool AutoSave() override { return Auto; }
    void RememberPanelBounds() override { Record("RememberPanelBounds"); }
    void SaveBackup() override { Record("SaveBackup"); }
    void LockUI(bool locked) override { Record(locked ? "LockUI 1" : "LockUI 0"); }
    void SetStatusText(const std::string& text) override {
        Status = text;
        Record("Status " + text);
    }
    void SetHourglass(bool on) override { Record(on ? "Hourglass 1" : "Hourglass 0"); }
    void PreparePanelPage() override { Record("PreparePanelPage"); }
    void SetPanelRunning(bool running) override { Record(running ? "PanelRunning 1" : "PanelRunning 0"); }
    void SetBoardRunCursor(bool running) override { Record(running ? "RunCursor 1" : "RunCursor 0"); }
    void ShowPanel() override { Record("ShowPanel"); }
    void RepaintShownBoard() override { Record("RepaintShownBoard"); }
    void LoadPanelSettings() override { Record("LoadPanelSettings"); }
    void ResetElements() override { Record("ResetElements"); }
    void UpdatePanelPage() override { Record("UpdatePanelPage"); }
    void StartWebPublishing() override { Record("StartWebPublishing"); }
    void SavePanelSettings() override { Record("SavePanelSettings"); }
    void SetEditModeButtons() override { Record("EditModeButtons"); }
    void SetShowLevelsAll(bool on) override { Record(on ? "ShowLevelsAll 1" : "ShowLevelsAll 0"); }
    void ShowEditedDesign() override { Record("ShowEditedDesign"); }
    void SetWebMode() override { Record("SetWebMode"); }
    void BringPanelToFront() override { Record("BringPanelToFront"); }
    void RefreshEditTools() override { Record("RefreshEditTools"); }
    TBauteilPin* HoveredWireDriver() override { return Hovered; }
    void ShowValueHint(const std::string& text) override { Hint = text; }
    // An exception_ptr gives no access to its message, so it is rethrown here and caught again to
    // read the text.
    void ReportRunError(std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Errors.push_back(e.what());
        }
        Record("ReportRunError");
    }

    std::string Project;
};

// Keeps its state across runs and logs what the run does to it.
class TStateful : public TGrundBT {
    NEMRIX_CLASS(TStateful, TGrundBT)

public:
    TStateful() {
        TypeTag = "ST";
        SetOutputCount(1);
    }
    void SimStart() override { Record("SimStart"); }
    void SimStop() override { Record("SimStop"); }
    void SaveState(TIniFile& ini, const std::string& board) override {
        Record("SaveState");
        ini.WriteInteger(board + "." + Label(), "N", Count);
    }
    bool LoadState(TIniFile& ini, const std::string& board, bool) override {
        Record("LoadState");
        Count = ini.ReadInteger(board + "." + Label(), "N", 0);
        return true;
    }
    // The count goes up before it is compared, so with FailAt = 5 the fifth step throws with Count
    // at 5 and the output still at 4. Any later step would raise Count, which lets a test see
    // whether stepping really ended. Counting up from 0 does not meet the default of -1.
    void Calculate() override {
        if (++Count == FailAt) throw std::runtime_error("step failed");
        SetOutputValue(0, static_cast<long double>(Count));
    }
    int Count = 0;
    int FailAt = -1;
};

// A program folder with a "Settings" folder, the fake tick source and clock, and the recording
// hooks; messages are processed for real.
class RunControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("Settings");
        savedFolder_ = ProgramFolder;
        ProgramFolder = dir_.path().toStdString() + "/";
        hooks_.Project = ProgramFolder + "Demo.prj";
        g_calls.clear();
        // Fast mode is global. Tests start in slow mode, where steps follow the virtual clock one
        // by one, and TearDown puts the old setting back.
        savedFast_ = FastMode();
        SetFastMode(false);
        TTcpRegistryHooks tcp;
        tcp.SetServersActive = [](bool on) { Record(on ? "Servers 1" : "Servers 0"); };
        tcp.SetPureServersActive = [](bool on) { Record(on ? "PureServers 1" : "PureServers 0"); };
        tcp.ClearServers = [] { Record("ClearServers"); };
        tcp.ClearClients = [] { Record("ClearClients"); };
        tcp.ClearPureServers = [] { Record("ClearPureServers"); };
        tcp.ClearPureClients = [] { Record("ClearPureClients"); };
        SetTcpRegistryHooks(tcp);
        // Created last, once the folder, the speed mode and the TCP callbacks it works with are in
        // place.
        run_ = std::make_unique<TRunControl>(&hooks_);
        run_->SetRootBoard(&h_.Main());
    }
    void TearDown() override {
        // The run control goes first, while everything it may call is still there; only then are
        // the global callbacks removed and the settings restored.
        run_.reset();
        SetTcpRegistryHooks({});
        SetProcessMessagesHook({});
        SetFastMode(savedFast_);
        ProgramFolder = savedFolder_;
    }

    // One millisecond of virtual time and the events it posted.
    void Tick(int ms = 1) {
        // Time moves in single milliseconds with the events handled after each, so every tick is
        // worked off before the next one comes.
        for (int i = 0; i < ms; ++i) {
            source_.AdvanceMs(1);
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir_;
    std::string savedFolder_;
    bool savedFast_ = true;
    // The order of these members matters. The clock comes before the objects that refer to it, and
    // run_ comes last, so it is destroyed before the hooks and the board it points to.
    platform::FakeClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    FakeTickSource source_{&clock_};
    ScopedTickSource scopedSource_{source_};
    TRecordingRunHooks hooks_;
    CircuitHarness h_;
    std::unique_ptr<TRunControl> run_;
};

// Below 10000 the rate is shown in whole Hz, from 10000 on in kHz with one decimal and the decimal
// sign of the locale.
TEST(RunStatus, StepRateTexts) {
    platform::ScopedLocale german(platform::LocaleSettings::German());
    EXPECT_EQ(StepRateText(0), "0 Hz");
    EXPECT_EQ(StepRateText(9999), "9999 Hz");
    EXPECT_EQ(StepRateText(10000), "10,0 kHz");
    EXPECT_EQ(StepRateText(12345), "12,3 kHz");
    // Rounded, not cut off: 12.350 gives 12,4 while 12.345 above gives 12,3.
    EXPECT_EQ(StepRateText(12350), "12,4 kHz");
    // There is no larger unit and no thousands separator.
    EXPECT_EQ(StepRateText(1234567), "1234,6 kHz");
    platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
    EXPECT_EQ(StepRateText(10000), "10.0 kHz");
}

TEST_F(RunControlTest, StartAndStopSequencesInOrder) {
    h_.Add<TStateful>();
    // Set before the start so that the sequence contains the call ShowLevelsAll 1.
    h_.Main().ShowWireLevels = true;
    // Repeated calls in a row are logged as one entry, so the expected list does not depend on how
    // often messages are processed at that point.
    SetProcessMessagesHook([] {
        if (g_calls.empty() || g_calls.back() != "messages") Record("messages");
    });
    run_->StartSimulation();
    ASSERT_TRUE(run_->Running());
    // The order carries rules. The UI is locked before messages are processed, so a click cannot
    // interfere. LoadState comes after ResetElements, otherwise the reset could undo the restored
    // state. The servers open only once the state is loaded.
    const std::vector<std::string> start{
        "RememberPanelBounds", "SaveBackup", "LockUI 1", "Status Start...", "Hourglass 1", "messages", "SimStart",
        "Hourglass 0", "PreparePanelPage", "PanelRunning 1", "LockUI 1", "RunCursor 1", "ShowPanel",
        "ShowLevelsAll 1", "RepaintShownBoard", "ResetElements", "ShowPanel", "LoadState", "UpdatePanelPage", "Servers 1",
        "PureServers 1", "StartWebPublishing"};
    EXPECT_EQ(g_calls, start);
    EXPECT_TRUE(run_->SimTimer().Enabled());
    EXPECT_TRUE(run_->StatusTimer().Enabled());
    EXPECT_TRUE(h_.Main().Running);
    EXPECT_TRUE(RunningFlag());

    g_calls.clear();
    run_->Stop();
    // SaveState comes first, before SimStop, so a component's state is written while it is still
    // as the run left it. Each kind of server is switched off before its lists are cleared.
    const std::vector<std::string> stop{
        "SaveState", "PanelRunning 0", "LockUI 0", "RunCursor 0", "Status ---", "EditModeButtons", "ShowLevelsAll 0",
        "SimStop", "RepaintShownBoard", "ShowEditedDesign", "PureServers 0", "ClearPureServers", "ClearPureClients",
        "Servers 0", "ClearServers", "ClearClients", "SetWebMode", "ResetElements", "BringPanelToFront",
        "RefreshEditTools"};
    EXPECT_EQ(g_calls, stop);
    EXPECT_FALSE(run_->Running());
    EXPECT_FALSE(h_.Main().Running);
    EXPECT_FALSE(RunningFlag());
    EXPECT_FALSE(run_->SimTimer().Enabled());
    EXPECT_FALSE(run_->StatusTimer().Enabled());
    // Demo.prj gives the state file DEMO_Default.set beside it.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(ProgramFolder + "DEMO_Default.set")));
}

// Covers two settings at once. With AutoSave, LoadPanelSettings takes the place of ResetElements
// at the start, and stopping saves the panel. In runtime mode there is no backup, and the UI stays
// locked after the stop.
TEST_F(RunControlTest, AutoSaveUsesThePanelSettingsAndRuntimeModeStaysLocked) {
    hooks_.Auto = true;
    hooks_.Runtime = true;
    run_->StartSimulation();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "SaveBackup"), 0) << "runtime mode reads HARDWARE.INI instead";
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "LoadPanelSettings"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "ResetElements"), 0);
    g_calls.clear();
    run_->Stop();
    // The board is empty, so no component logs a SaveState in this test.
    EXPECT_EQ(g_calls.front(), "SavePanelSettings");
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "LockUI 0"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "ResetElements"), 0);
    EXPECT_TRUE(run_->UILocked());
}

// Message processing during the start can bring in another click on Start or Stop. The hook plays
// both from inside the preparation, and the outer start must still finish exactly once.
TEST_F(RunControlTest, StartAndStopDuringThePreparationDoNothing) {
    h_.Add<TStateful>();
    int passes = 0;
    SetProcessMessagesHook([&] {
        // Only the first pass makes the nested calls; later passes just count.
        if (passes++ > 0) return;
        EXPECT_TRUE(run_->UILocked());
        run_->StartSimulation();
        run_->Stop();
    });
    run_->StartSimulation();
    EXPECT_GT(passes, 0);
    EXPECT_TRUE(run_->Running());
    // A nested start that got through would log a second SaveBackup and SimStart.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "SaveBackup"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "SimStart"), 1);
    run_->Stop();
    EXPECT_FALSE(run_->Running());
}

TEST_F(RunControlTest, StopWhileNotRunningOnlyDisablesTheStepTimer) {
    // Switched on by hand, since no run has started it. Stop must turn it off even so, without
    // calling a single hook.
    run_->SimTimer().SetEnabled(true);
    run_->Stop();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(run_->SimTimer().Enabled());
}

TEST_F(RunControlTest, SlowModeStepsOncePerMillisecondTick) {
    auto& probe = h_.Add<TTestProbe>();
    run_->StartSimulation();
    EXPECT_FALSE(run_->FastLoopActive());
    // Handling events without moving the clock must not step: in slow mode steps come from timer
    // ticks alone.
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.Steps, 0);
    Tick(10);
    EXPECT_EQ(probe.Steps, 10);
    EXPECT_EQ(h_.Main().StepCounter, 10);
    run_->Stop();
    // Ticks after the stop leave the count at 10.
    Tick(5);
    EXPECT_EQ(probe.Steps, 10);
}

TEST_F(RunControlTest, FastModeStepsInSlicesOfSeventeen) {
    SetFastMode(true);
    auto& probe = h_.Add<TTestProbe>();
    run_->StartSimulation();
    EXPECT_TRUE(run_->FastLoopActive());
    EXPECT_EQ(probe.Steps, 0) << "the start returns before the first slice";
    // The clock stands still here, so these steps come from slices run by the event loop. The
    // counter stays a multiple of 17 because a slice is not left halfway.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_GE(probe.Steps, 17);
    EXPECT_EQ(h_.Main().StepCounter % 17, 0);
    // If these ticks stepped as well, three extra steps would spoil the multiple of 17.
    Tick(3);  // slow ticks in fast mode only process messages
    EXPECT_EQ(h_.Main().StepCounter % 17, 0);

    // To "Slow": the slices end, the timer steps; back to "Fast": the slices resume at once.
    run_->SetSpeed(false);
    // A slice may still be queued from fast mode. It is let through before the count is taken, so
    // that the next four ticks add exactly four steps.
    QCoreApplication::processEvents();
    EXPECT_FALSE(run_->FastLoopActive());
    const int before = probe.Steps;
    Tick(4);
    EXPECT_EQ(probe.Steps, before + 4);
    run_->SetSpeed(true);
    // The loop is active again straight from SetSpeed, without waiting for a timer tick.
    EXPECT_TRUE(run_->FastLoopActive());
    QCoreApplication::processEvents();
    EXPECT_GT(probe.Steps, before + 4);
    run_->Stop();
    EXPECT_FALSE(run_->FastLoopActive());
    // SetSpeed also stores the choice, and the last one made was Fast. Where there is no settings
    // file, as in the folder missing, reading gives Fast too.
    TIniFile speed(SpeedIniName(ProgramFolder));
    EXPECT_TRUE(speed.ReadBool("Speed", "Fast", false));
    EXPECT_TRUE(ReadSpeedSetting(ProgramFolder));
    EXPECT_TRUE(ReadSpeedSetting(ProgramFolder + "missing/")) << "default Fast";
}

// Runs once in each mode on the same board. The error must be reported a single time, stepping
// must end, and the run itself must stay started until Stop.
TEST_F(RunControlTest, AStepErrorIsReportedOnceAndSteppingEndsUntilStop) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "slow");
        SetFastMode(fast);
        hooks_.Errors.clear();
        // Stop saves the count of 5. A second run that loaded it would go on with 6 and never meet
        // FailAt.
        hooks_.Project = ProgramFolder + (fast ? "Fast.prj" : "Slow.prj");  // no state from the other run
        auto& st = h_.Add<TStateful>();
        st.FailAt = 5;
        run_->StartSimulation();
        // Twenty rounds are more than enough in both modes: slow mode fails on the fifth tick,
        // fast mode within its first slice of 17. The remaining rounds would show a second report
        // or further steps.
        for (int i = 0; i < 20; ++i) {
            Tick();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(hooks_.Errors, std::vector<std::string>{"step failed"});
        EXPECT_TRUE(run_->Running()) << "the run stays started";
        EXPECT_TRUE(run_->SteppingFailed());
        EXPECT_EQ(st.Count, 5);
        // Changing the speed normally starts the other way of stepping, so this checks that the
        // failure blocks both.
        run_->SetSpeed(!fast);  // neither mode steps again
        Tick(3);
        QCoreApplication::processEvents();
        EXPECT_EQ(st.Count, 5);
        run_->Stop();
        EXPECT_FALSE(run_->SteppingFailed() && run_->Running());
        // Removed so that the next pass has only its own component on the board.
        h_.Main().RemoveObject(&st);
    }
}

// The status tick is called by hand and the clock stands still, so the timer adds no ticks of its
// own. The rate is due on every twentieth tick, one second at 50 ms.
TEST_F(RunControlTest, StatusTickShowsTheRateEverySecondAndRefreshes) {
    platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
    struct TTicker : TTestSource {
        TTicker() { NeedsTick = true; }
        // Counts the calls: one for each status tick, so 20 after the first 20.
        void TimerTick() override { ++Ticks; }
        int Ticks = 0;
    };
    auto& t = h_.Place(h_.Main(), NewObject<TTicker>());
    t.Outputs[0]->PinLabel = "Q";
    t.Set(0, 2.5L);
    run_->StartSimulation();
    run_->SimTimer().SetEnabled(false);  // the counts below are set by hand
    Step(h_.Main());
    hooks_.Hovered = t.Outputs[0].get();
    // Nineteen ticks must leave the start text alone; the twentieth brings the first rate.
    for (int i = 0; i < 19; ++i) run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "Start...");
    // The period is one second, so the counter is itself the rate: 12345 steps show as 12.3 kHz.
    // The counter is then set back to 0 for the next second.
    h_.Main().StepCounter = 12345;
    run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "12.3 kHz");
    EXPECT_EQ(StepRate(), 12345);
    EXPECT_EQ(h_.Main().StepCounter, 0);
    EXPECT_EQ(t.Ticks, 20);
    EXPECT_EQ(hooks_.Hint, "Q = 2.5");
    // With no wire under the mouse the hint must become empty and not keep the last value.
    hooks_.Hovered = nullptr;
    h_.Main().StepCounter = 9999;
    for (int i = 0; i < 20; ++i) run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "9999 Hz");
    EXPECT_EQ(hooks_.Hint, "");
    run_->Stop();
}

// A driver's word (a device that does not answer) shows at the next status tick and stays for
// four step-rate updates; a word left from an earlier run is not shown.
TEST_F(RunControlTest, ADriversNoticeStaysForFourRateUpdates) {
    platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
    // Posted before the start, so the run has to discard it.
    PostRunNotice("left over");
    run_->StartSimulation();
    run_->SimTimer().SetEnabled(false);
    run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "Start...");
    PostRunNotice("DLP-IO8: keine Antwort von /dev/ttyUSB0");
    run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "DLP-IO8: keine Antwort von /dev/ttyUSB0");
    for (int update = 0; update < TRunControl::kNoticeHold; ++update) {
        // Any stretch of this many ticks contains exactly one rate update, so the two ticks
        // already made do not matter. The notice has to outlast each of the kNoticeHold updates.
        for (int i = 0; i < TRunControl::kStatusTicksPerRate; ++i) run_->StatusTick();
        EXPECT_EQ(hooks_.Status, "DLP-IO8: keine Antwort von /dev/ttyUSB0") << update;
    }
    // The next update after the hold shows the rate again.
    h_.Main().StepCounter = 9999;
    for (int i = 0; i < TRunControl::kStatusTicksPerRate; ++i) run_->StatusTick();
    EXPECT_EQ(hooks_.Status, "9999 Hz");
    run_->Stop();
}

// An output without a label is named by its component in the wire's value hint: the caption the
// user gave it, else the tag and number the board shows; inside a macro as on the main board.
TEST_F(RunControlTest, ValueHintNamesAnUnlabelledOutputByItsComponent) {
    platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
    auto& labelled = h_.Add<TTestSource>();
    labelled.Outputs[0]->PinLabel = "Q";
    auto& plain = h_.Add<TTestSource>();
    auto& named = h_.Add<TTestSource>();
    named.SetCaption("Set point");
    TMakro& macro = h_.AddMacro();
    auto& inner = h_.AddOn<TTestSource>(*macro.InnerBoard());
    // The labelled source is left out, as it is the case where the pin label wins.
    for (TTestSource* s : {&plain, &named, &inner}) s->Outputs[0]->PinLabel.clear();
    // All sources have the same value, so the hints differ only in the name.
    for (TTestSource* s : {&labelled, &plain, &named, &inner}) s->Set(0, 2.5L);
    run_->StartSimulation();
    run_->SimTimer().SetEnabled(false);
    Step(h_.Main());
    const struct {
        TTestSource* source;
        std::string hint;
    } cases[] = {
        {&labelled, "Q = 2.5"},
        {&plain, "SRC" + std::to_string(plain.Number) + " = 2.5"},
        {&named, "Set point = 2.5"},
        {&inner, "SRC" + std::to_string(inner.Number) + " = 2.5"},
    };
    for (const auto& c : cases) {
        hooks_.Hovered = c.source->Outputs[0].get();
        run_->StatusTick();
        EXPECT_EQ(hooks_.Hint, c.hint);
    }
    // Plain and named sit on the same board. Different numbers make sure that the tag and number
    // in the hint point to one of them only.
    EXPECT_NE(plain.Number, named.Number);
    hooks_.Hovered = nullptr;
    run_->Stop();
}

// The hint reads the level a gate computed in the compact step, whichever way it went.
TEST_F(RunControlTest, ValueHintShowsTheLevelAGateComputed) {
    platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
    auto& src = h_.Add<TTestSource>();
    // With both inputs on one source the gate inverts: 5 in gives 0 out, and 0 in gives 5.
    auto& nand = h_.Add<TBTNand>();
    h_.Connect(src, 0, nand, 0);
    h_.Connect(src, 0, nand, 1);
    run_->StartSimulation();
    run_->SimTimer().SetEnabled(false);
    // Without a compact program the steps below would not take the path this test is about, so it
    // ends here.
    ASSERT_NE(h_.Main().CompactProgram, nullptr);
    hooks_.Hovered = nand.Outputs[0].get();
    // Two levels in a row drive the output low and then high, so a hint that kept the first value
    // would fail in the second round.
    for (const long double level : {5.0L, 0.0L}) {
        src.Set(0, level);
        Step(h_.Main());
        run_->StatusTick();
        EXPECT_EQ(hooks_.Hint, "NAND" + std::to_string(nand.Number) + (level > 2.5L ? " = 0" : " = 5"));
    }
    hooks_.Hovered = nullptr;
    run_->Stop();
}

// Here the real timers run: 1000 ms hold 20 status ticks and so one rate update. With one step per
// millisecond the rate is close to 1000, and the margin allows for steps that fall after the
// update in the same second.
TEST_F(RunControlTest, StatusTimerTicksEveryFiftyMilliseconds) {
    auto& probe = h_.Add<TTestProbe>();
    run_->StartSimulation();
    Tick(1000);
    EXPECT_NE(hooks_.Status, "Start...") << "the rate is shown after one second";
    EXPECT_GE(StepRate(), 990);
    EXPECT_LE(StepRate(), 1000);
    EXPECT_GE(probe.Steps, 999);
    run_->Stop();
    EXPECT_EQ(hooks_.Status, "---");
}

// The request only marks the start as wanted. The run begins when the event loop is next
// processed, after the caller has returned.
TEST_F(RunControlTest, RequestedStartRunsOnceTheClickIsHandled) {
    run_->RequestStart();
    EXPECT_TRUE(run_->StartRequested());
    EXPECT_FALSE(run_->Running());
    QCoreApplication::processEvents();
    EXPECT_TRUE(run_->Running());
    EXPECT_FALSE(run_->StartRequested());
    run_->Stop();
}

// While stopped the call changes just the board's flag; during a run it also updates the shown
// levels and brings the panel back to the front.
TEST_F(RunControlTest, WireLevelButton) {
    run_->SetShowWireLevels(true);
    EXPECT_TRUE(h_.Main().ShowWireLevels);
    EXPECT_TRUE(g_calls.empty()) << "nothing else while stopped";
    run_->StartSimulation();
    g_calls.clear();
    run_->SetShowWireLevels(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ShowLevelsAll 0", "BringPanelToFront"}));
    run_->Stop();
}

TEST_F(RunControlTest, HardwareHearsOfTheRunState) {
    std::vector<std::string> seen;
    THardwareRunHooks hw;
    hw.RunStarting = [&] { seen.push_back("starting"); };
    // Gets both the run state and the speed. It is called for the start, for a change of speed and
    // for the stop, which still names the mode last chosen, hence "stopped fast".
    hw.RunStateChanged = [&](bool running, bool fast) {
        seen.push_back(std::string(running ? "running" : "stopped") + (fast ? " fast" : " slow"));
    };
    SetHardwareRunHooks(hw);
    run_->StartSimulation();
    run_->SetSpeed(true);
    run_->Stop();
    // The callbacks hold a reference to the local list, so they must be removed before the test
    // returns.
    SetHardwareRunHooks({});
    EXPECT_EQ(seen, (std::vector<std::string>{"starting", "running slow", "running fast", "stopped fast"}));
}

}  // namespace
}  // namespace nemrix
