#include "core/run/RunControl.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/model/BauteilPin.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"
#include "core/text/PinValueText.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunServices.h"
#include "core/board/Schaltung.h"
#include "core/files/FileErrors.h"
#include "core/files/Startup.h"
#include "core/model/ValueScope.h"
#include "core/text/formats.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

// What the value hint calls a wire's driving pin: its label, or, for an output without one, its
// component: the caption the user gave it, else the tag and number the board shows ("AND1").
std::string DriverName(TPlatine& root, const TBauteilPin& driver) {
    if (!driver.PinLabel.empty()) return driver.PinLabel;
    for (const TIOBauteil* component : CollectComponents(root)) {
        for (const auto& pin : component->Outputs) {
            if (pin.get() != &driver) continue;
            const std::string caption = component->GetCaption();
            if (!caption.empty() && caption != component->GetTypeName()) return caption;
            return component->TypeTag.empty() ? component->GetTypeName() : component->Label();
        }
    }
    return {};
}

TRunHooks& DefaultRunHooks() {
    static TRunHooks hooks;
    return hooks;
}

const char* const kStartingText = "Start...";
const char* const kStoppedText = "---";

// A state or settings file that could not be written.
class EFileWriteError : public EFileError {
public:
    using EFileError::EFileError;
};

}  // namespace

void TRunHooks::ReportRunError(std::exception_ptr error) { HandleApplicationException(error); }

// ---- texts and settings

std::string StepRateText(int64_t rate) {
    if (rate < 10000) return std::to_string(rate) + " Hz";
    // Tenths of kHz, halves away from zero (the exact quotient has three decimals).
    const int64_t tenths = (rate + 50) / 100;
    return std::to_string(tenths / 10) + platform::DecimalSeparator() + std::to_string(tenths % 10) + " kHz";
}

// Section and key of the speed setting.
constexpr char kSpeedSection[] = "Speed";
constexpr char kFastKey[] = "Fast";

std::string SpeedIniName(const std::string& programFolder) { return programFolder + kSpeedSettingsName; }

bool ReadSpeedSetting(const std::string& programFolder) {
    TIniFile ini(SpeedIniName(programFolder), false);
    return ini.ReadBool(kSpeedSection, kFastKey, true);
}

bool WriteSpeedSetting(const std::string& programFolder, bool fast, QString* errorText) {
    TIniFile ini(SpeedIniName(programFolder), false);
    ini.WriteBool(kSpeedSection, kFastKey, fast);
    if (ini.UpdateFile()) return true;
    if (errorText != nullptr) *errorText = ini.ErrorString();
    return false;
}

// ---- TRunControl


TRunControl::TRunControl(TRunHooks* hooks)
    : hooks_(hooks != nullptr ? hooks : &DefaultRunHooks()),
      simTimer_(std::make_unique<TKitHiTimer>()),
      statusTimer_(std::make_unique<TKitHiTimer>()) {
    for (TKitHiTimer* timer : {simTimer_.get(), statusTimer_.get()}) {
        timer->SetEnabled(false);
        timer->SetUseThread(false);
    }
    simTimer_->SetInterval(kSimInterval);
    simTimer_->SetOnTimer([this](QObject*) { SimTimerTick(); });
    statusTimer_->SetInterval(kStatusInterval);
    statusTimer_->SetOnTimer([this](QObject*) { StatusTick(); });
    fastTimer_.setInterval(0);
    fastTimer_.callOnTimeout([this] { FastSlice(); });
}

TRunControl::~TRunControl() {
    fastTimer_.stop();
    simTimer_->SetEnabled(false);
    statusTimer_->SetEnabled(false);
}

void TRunControl::SetHooks(TRunHooks* hooks) { hooks_ = hooks != nullptr ? hooks : &DefaultRunHooks(); }

void TRunControl::NotifyRunState() {
    SetRunningFlag(running_);
    if (const auto& hook = HardwareRunHooks().RunStateChanged) hook(running_, FastMode());
}

void TRunControl::Lock(bool locked) {
    uiLocked_ = locked;
    Hooks().LockUI(locked);
}

void TRunControl::Report(std::exception_ptr error, bool& reported) {
    if (reported) return;
    reported = true;
    Hooks().ReportRunError(error);
}

void TRunControl::FailStepping(std::exception_ptr error) {
    failed_ = true;
    fastTimer_.stop();
    simTimer_->SetEnabled(false);
    Report(error, runErrorReported_);
}

void TRunControl::RequestStart() {
    startRequested_ = true;
    QTimer::singleShot(0, &fastTimer_, [this] {
        if (startRequested_) StartSimulation();
    });
}

void TRunControl::StartSimulation() {
    if (starting_ || root_ == nullptr) return;
    if (stepDepth_ > 0) {
        // A driver's wait let the request through: start once the step has ended.
        RequestStart();
        return;
    }
    // Saving the backup and preparing let messages through: a start asked for meanwhile is ignored.
    starting_ = true;
    struct EndStarting {
        bool& flag;
        ~EndStarting() { flag = false; }
    } endStarting{starting_};

    TRunHooks& hooks = Hooks();
    hooks.RememberPanelBounds();
    // A file kept beside the project that was refused is said once; the run starts without it.
    bool placeReported = false;
    const auto reportPlace = [&](const QString& refused) {
        if (!refused.isEmpty()) Report(std::make_exception_ptr(EFileError(refused)), placeReported);
    };
    if (!hooks.RuntimeMode()) {
        hooks.SaveBackup();
    } else {
        QString refused;
        ReadHardwareSettings(*root_, HardwareIniName(ProgramFolder), &refused);
        reportPlace(refused);
    }
    startRequested_ = false;
    if (running_) return;
    const std::string notice = hooks.OutsideActionsNotice();

    // Editing stays locked while the preparation lets messages through.
    Lock(true);
    failed_ = false;
    runErrorReported_ = false;
    hooks.SetStatusText(kStartingText);
    hooks.SetHourglass(true);
    if (const auto& hook = HardwareRunHooks().RunStarting) hook();
    try {
        PrepareSimulation(*root_);
    } catch (...) {
        failed_ = true;
        Report(std::current_exception(), runErrorReported_);
    }
    SetStepRate(0);
    hooks.SetHourglass(false);
    // The notice stays for the first step-rate updates of the run; no driver's word of an earlier
    // run is left.
    noticeHold_ = 0;
    TakeRunNotice();
    if (!notice.empty()) {
        hooks.SetStatusText(notice);
        noticeHold_ = kNoticeHold;
    }

    hooks.PreparePanelPage();
    hooks.SetPanelRunning(true);
    Lock(true);
    hooks.SetBoardRunCursor(true);
    hooks.ShowPanel();

    root_->StepCounter = 0;
    statusTicks_ = 0;
    statusTimer_->SetEnabled(true);
    running_ = true;
    NotifyRunState();
    simTimer_->SetEnabled(!failed_);
    root_->Running = true;
    // A pressed "H/L" shows the levels from the first step on, in every project and every run.
    if (root_->ShowWireLevels) hooks.SetShowLevelsAll(true);
    hooks.RepaintShownBoard();

    try {
        if (hooks.AutoSave()) {
            hooks.LoadPanelSettings();
        } else {
            hooks.ResetElements();
        }
        hooks.ShowPanel();
        QString refused;
        LoadComponentStates(*root_, hooks.ProjectFileName(), &refused);
        reportPlace(refused);
        hooks.UpdatePanelPage();
        StartTcpServers();
        hooks.StartWebPublishing();
    } catch (...) {
        FailStepping(std::current_exception());
    }

    if (FastMode()) RunFast();
}

void TRunControl::Stop() {
    // A start asked for and not yet begun is called off.
    startRequested_ = false;
    simTimer_->SetEnabled(false);
    if (!running_) return;
    statusTimer_->SetEnabled(false);
    running_ = false;
    fastTimer_.stop();
    NotifyRunState();

    TRunHooks& hooks = Hooks();
    // The value hint belongs to the run.
    hooks.ShowValueHint(std::string());
    bool stopErrorReported = false;
    const auto attempt = [&](auto&& action) {
        try {
            action();
        } catch (...) {
            Report(std::current_exception(), stopErrorReported);
        }
    };

    const bool autoSave = hooks.AutoSave();
    attempt([&] {
        if (autoSave) hooks.SavePanelSettings();
        QString error;
        if (!SaveComponentStates(*root_, hooks.ProjectFileName(), &error)) throw EFileWriteError(error);
    });
    hooks.SetPanelRunning(false);
    if (!hooks.RuntimeMode()) Lock(false);
    hooks.SetBoardRunCursor(false);
    hooks.SetStatusText(kStoppedText);
    hooks.SetEditModeButtons();
    if (root_->ShowWireLevels) hooks.SetShowLevelsAll(false);
    attempt([&] { SimStopAll(*root_); });
    root_->Running = false;
    hooks.RepaintShownBoard();
    hooks.ShowEditedDesign();
    attempt([] { CloseTcpRegistries(); });
    hooks.SetWebMode();
    if (!autoSave) hooks.ResetElements();
    hooks.BringPanelToFront();
    hooks.RefreshEditTools();
}

void TRunControl::SetSpeed(bool fast) {
    SetFastMode(fast);
    NotifyRunState();
    // Where the program writes its own settings (the user's copy when the program folder is not
    // writable).
    std::string folder = ProgramFolder;
    const TSettingsLocation& location = SettingsLocation();
    if (!location.ProgramFolder().empty()) {
        location.PrepareWritable(kSpeedSettingsName);
        folder = location.WriteBase();
    }
    QString error;
    if (!WriteSpeedSetting(folder, fast, &error)) {
        bool reported = false;
        Report(std::make_exception_ptr(EFileWriteError(error)), reported);
    }
    if (fast) {
        RunFast();
    } else {
        simTimer_->SetEnabled(running_ && !failed_);
    }
}

void TRunControl::SetShowWireLevels(bool pressed) {
    if (root_ == nullptr) return;
    root_->ShowWireLevels = pressed;
    if (running_) {
        Hooks().SetShowLevelsAll(pressed);
        Hooks().BringPanelToFront();
    }
}

void TRunControl::ShutDown() {
    fastTimer_.stop();
    simTimer_->SetEnabled(false);
}

void TRunControl::RunFast() {
    if (!running_ || !FastMode() || failed_) return;
    if (!fastTimer_.isActive()) fastTimer_.start();
}

void TRunControl::FastSlice() {
    if (!running_ || !FastMode() || failed_ || root_ == nullptr) {
        fastTimer_.stop();
        return;
    }
    if (stepDepth_ > 0) return;  // a driver's wait processes messages inside a step
    const TValueScope<int> inStep(stepDepth_, stepDepth_ + 1);
    const TPinsLeftToReaders leftToReaders;  // the display refresh and the hints bring them up to date
    try {
        do {
            Step(*root_);
        } while (running_ && FastMode() && !failed_ && root_->StepCounter % kFastSliceSteps != 0);
    } catch (...) {
        FailStepping(std::current_exception());
    }
}

void TRunControl::SimTimerTick() {
    if (tickReentry_ || root_ == nullptr || Hooks().CloseTimerEnabled()) return;
    tickReentry_ = true;
    simTimer_->SetEnabled(false);
    bool ok = true;
    try {
        for (int i = 0; i < kSlowPasses; ++i) ProcessMessages();
        if (running_ && !FastMode() && !failed_ && stepDepth_ == 0) {
            {
                const TValueScope<int> inStep(stepDepth_, stepDepth_ + 1);
                const TPinsLeftToReaders leftToReaders;
                Step(*root_);
            }
            for (int i = 0; i < kSlowPasses; ++i) ProcessMessages();
        }
    } catch (...) {
        ok = false;
        tickReentry_ = false;
        FailStepping(std::current_exception());
    }
    tickReentry_ = false;
    if (ok && running_ && !failed_) simTimer_->SetEnabled(true);
}

void TRunControl::StatusTick() {
    if (root_ == nullptr || Hooks().CloseTimerEnabled() || !running_) return;
    TRunHooks& hooks = Hooks();
    // A driver's word (a device that does not answer) stays for a few step-rate updates.
    if (const std::string notice = TakeRunNotice(); !notice.empty()) {
        hooks.SetStatusText(notice);
        noticeHold_ = kNoticeHold;
    }
    if (++statusTicks_ >= kStatusTicksPerRate) {
        const int64_t counted = root_->StepCounter;
        SetStepRate(static_cast<int>(std::clamp<int64_t>(counted, 0, std::numeric_limits<int>::max())));
        if (noticeHold_ > 0) {
            --noticeHold_;
        } else {
            hooks.SetStatusText(StepRateText(StepRate()));
        }
        statusTicks_ = 0;
        root_->StepCounter = 0;
    }
    try {
        RefreshDisplays(*root_);
    } catch (...) {
        Report(std::current_exception(), runErrorReported_);
    }
    if (TBauteilPin* driver = hooks.HoveredWireDriver()) {
        const std::string value = driver->IsTextPin() ? driver->Text : ValueToText(driver->Value);
        hooks.ShowValueHint(DriverName(*root_, *driver) + " = " + value);
    } else {
        hooks.ShowValueHint(std::string());
    }
}

}  // namespace nemrix
