#pragma once
// The run control of the main window, without widgets: the start and stop sequences, the two ways
// of stepping ("Fast" and "Slow"), the 50 ms status tick with the step rate and the display
// refresh, the live wire-level switch and the speed setting "Settings/SPEED.INI".
//
// Fast: the circuit steps as often as it can; after every 17th step of the main board the program
// processes its pending messages. The steps run in slices that end at the next multiple of 17 and
// are started again from the event loop, so the run never holds the event loop on its stack.
// Slow: every tick of a 1 ms high-resolution timer processes the messages 100 times, performs one
// step and processes them 100 times again.
//
// Everything the sequences do to the main window, the front-panel window and the project goes
// through TRunHooks (the main window implements it; tests record it). An error raised during a
// step ends the stepping: it is reported once, and the run stays started without stepping until
// the user stops it.
#include <QTimer>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "uikit/KitTimer.h"

namespace nemrix {

class TPlatine;
class TBauteilPin;

// What the run control asks of the main window. The base does nothing (and reports errors through
// the application's standard exception handler).
class TRunHooks {
public:
    virtual ~TRunHooks() = default;

    // ---- program state
    virtual bool RuntimeMode() { return false; }
    virtual std::string ProjectFileName() { return {}; }
    // The front-panel window's "Letzte Einstellung merken".
    virtual bool AutoSave() { return false; }
    // The main window is closing (its close timer runs): the timers do nothing.
    virtual bool CloseTimerEnabled() { return false; }

    // ---- start sequence
    virtual void RememberPanelBounds() {}
    // Saves the project as "Backup.prj" in the program folder and restores the project name.
    virtual void SaveBackup() {}
    // Before the run: the text the status line shows once because the project's outside actions
    // are refused (empty: nothing to say). May ask the user.
    virtual std::string OutsideActionsNotice() { return {}; }
    // Disables (true) or enables the editing user interface; Stop, the speed box and the live
    // display buttons stay usable.
    virtual void LockUI(bool /*locked*/) {}
    // The label "Status" shows the text and is repainted.
    virtual void SetStatusText(const std::string& /*text*/) {}
    virtual void SetHourglass(bool /*on*/) {}
    // The front-panel page being edited: every element deselected, elements ordered by z-order.
    virtual void PreparePanelPage() {}
    // Front-panel window to run mode (true) or edit mode.
    virtual void SetPanelRunning(bool /*running*/) {}
    // The board area's cursor: "LUPE" while running, the default otherwise.
    virtual void SetBoardRunCursor(bool /*running*/) {}
    virtual void ShowPanel() {}
    virtual void RepaintShownBoard() {}
    // The project's panel settings (TFrontplatte.LoadDefaultSettings).
    virtual void LoadPanelSettings() {}
    // Every element of the main page to its start value.
    virtual void ResetElements() {}
    // Transparent elements updated, the page repainted, the front-panel window updated.
    virtual void UpdatePanelPage() {}
    virtual void StartWebPublishing() {}

    // ---- stop sequence
    virtual void SavePanelSettings() {}
    // The edit-mode buttons follow the shown board's mode.
    virtual void SetEditModeButtons() {}
    // SetShowLevels over all boards.
    virtual void SetShowLevelsAll(bool /*on*/) {}
    // The front-panel window shows the page the main window edits.
    virtual void ShowEditedDesign() {}
    // Web publishing to its mode again (stops it in the mode that publishes only while running).
    virtual void SetWebMode() {}
    virtual void BringPanelToFront() {}
    virtual void RefreshEditTools() {}

    // ---- during the run
    // The driving output of the wire the mouse rests on in the shown board, or nullptr.
    virtual TBauteilPin* HoveredWireDriver() { return nullptr; }
    // The hint box beside the mouse shows the text; an empty text hides it.
    virtual void ShowValueHint(const std::string& /*text*/) {}
    // An error of the run (a step, the start or the stop sequence).
    virtual void ReportRunError(std::exception_ptr error);
};

// The status text of a step rate: "9999 Hz" below 10000 steps per second, else the rate in kHz
// with one decimal and the locale's decimal symbol ("12,3 kHz").
std::string StepRateText(int64_t rate);

// "Settings/SPEED.INI" below the program folder: section "Speed", Boolean key "Fast" (default true).
std::string SpeedIniName(const std::string& programFolder);
bool ReadSpeedSetting(const std::string& programFolder);
// false when the file could not be written, errorText then says why (naming the file as it is).
bool WriteSpeedSetting(const std::string& programFolder, bool fast, QString* errorText = nullptr);

class TRunControl {
public:
    static constexpr int kFastSliceSteps = 17;       // steps between message processing
    static constexpr int kSlowPasses = 100;          // message passes before and after a slow step
    static constexpr uint32_t kSimInterval = 1;      // ms
    static constexpr uint32_t kStatusInterval = 50;  // ms
    static constexpr int kStatusTicksPerRate = 20;   // status ticks per step-rate update
    static constexpr int kNoticeHold = 4;            // step-rate updates a start notice stays for

    // hooks: the main window's (not owned; nullptr: the base behaviour).
    explicit TRunControl(TRunHooks* hooks = nullptr);
    ~TRunControl();
    TRunControl(const TRunControl&) = delete;
    TRunControl& operator=(const TRunControl&) = delete;

    void SetRootBoard(TPlatine* root) { root_ = root; }
    TPlatine* RootBoard() const { return root_; }
    void SetHooks(TRunHooks* hooks);

    bool Running() const { return running_; }
    // True between a step error and the stop.
    bool SteppingFailed() const { return failed_; }
    bool UILocked() const { return uiLocked_; }

    // The start key: the run starts once the key has been handled (a queued call).
    void RequestStart();
    // The start button's click: only the request; the button's next mouse move starts the run.
    void MarkStartRequested() { startRequested_ = true; }
    bool StartRequested() const { return startRequested_; }
    // The start sequence. Started while a step runs (from a driver's wait) it waits for the step
    // to end.
    void StartSimulation();
    // The stop button.
    void Stop();
    // The speed box: "Fast" (true) or "Slow"; written to SPEED.INI of the program folder.
    void SetSpeed(bool fast);
    // The live wire-level button.
    void SetShowWireLevels(bool pressed);
    // Shut-down: the slow-mode step timer is switched off.
    void ShutDown();

    // The timers (tests look at them).
    TKitHiTimer& SimTimer() { return *simTimer_; }
    TKitHiTimer& StatusTimer() { return *statusTimer_; }
    bool FastLoopActive() const { return fastTimer_.isActive(); }

    // The handlers of the timers (called by them; public for the main window's own use).
    void SimTimerTick();
    void StatusTick();
    void FastSlice();

private:
    TRunHooks& Hooks() const { return *hooks_; }
    void RunFast();
    void FailStepping(std::exception_ptr error);
    void Report(std::exception_ptr error, bool& reported);
    void NotifyRunState();
    void Lock(bool locked);

    TRunHooks* hooks_;
    TPlatine* root_ = nullptr;
    std::unique_ptr<TKitHiTimer> simTimer_;
    std::unique_ptr<TKitHiTimer> statusTimer_;
    QTimer fastTimer_;
    bool running_ = false;
    bool starting_ = false;
    bool startRequested_ = false;
    bool tickReentry_ = false;
    int stepDepth_ = 0;
    int statusTicks_ = 0;
    int noticeHold_ = 0;  // step-rate updates the start notice still stays for
    bool failed_ = false;
    bool runErrorReported_ = false;
    bool uiLocked_ = false;
};

}  // namespace nemrix
