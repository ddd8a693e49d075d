#pragma once
// The kit's global services: the application object KitApplication with the kit's options, the
// shared insert/overwrite edit mode, the theme state, the log name, the registry path, the
// dithering pattern and the pool of shared timers; TKitTimerPool, which drives many logical
// timers from one timer of the tick source; TKitTimer, the timer of kit controls (caret, repeat,
// type-ahead), on the global pool or on a timer of its own.
#include <QImage>
#include <QLockFile>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitCustomComponent.h"
#include "uikit/KitSysQuery.h"
#include "uikit/KitTimer.h"

namespace nemrix {

class TKitIniCtrl;
class TKitTimerPool;

// An operation that is not allowed in the object's state.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A kit error with a fixed text.
class EKitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kKitNoTimerText[] = "Nicht gen\xFCgend Timer verf\xFCgbar";
inline constexpr char kKitIntervalText[] = "Interval not compatible with MinInterval property!";

using TKitTimerPoolEvent = std::function<void(QObject* sender, uint16_t ident, int counter)>;

// One logical timer of a pool.
class TKitTimerItem {
public:
    // pool and list must both be given (EInvalidOperation otherwise). The item appends itself to
    // the list and removes itself when destroyed.
    TKitTimerItem(TKitTimerPool* pool, uint16_t ident, std::vector<TKitTimerItem*>* list);
    ~TKitTimerItem();
    TKitTimerItem(const TKitTimerItem&) = delete;
    TKitTimerItem& operator=(const TKitTimerItem&) = delete;

    uint16_t Ident() const { return ident_; }
    // -1: unlimited; the item disables itself when its counter reaches the count.
    int CallCount() const { return callCount_; }
    void SetCallCount(int value) { callCount_ = value; }
    int Counter() const { return counter_; }
    bool Enabled() const { return enabled_; }
    // On a change: stored, counter reset. Switching on is refused while the call count is 0.
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    // Ignored when equal or not a multiple of the pool's MinInterval; 0 means MinInterval.
    void SetInterval(uint32_t ms);
    uint32_t Divisor() const { return divisor_; }
    TNotifyEvent OnTimer;  // called with the pool as sender
    void* Data = nullptr;

    // One tick of the item (from the pool's pulse).
    void Tick();

private:
    TKitTimerPool* pool_;
    std::vector<TKitTimerItem*>* list_;
    uint16_t ident_;
    int callCount_ = -1;
    int counter_ = 0;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
    uint32_t divisor_ = 1;
};

class TKitTimerPool : public TKitCustomComponent {
    Q_OBJECT
public:
    explicit TKitTimerPool(QObject* owner = nullptr);
    // The run-time constructor with a minimum interval of its own.
    TKitTimerPool(QObject* owner, uint16_t minInterval);
    ~TKitTimerPool() override;

    uint16_t MinInterval() const { return minInterval_; }
    // Taken only while the pool is being loaded or designed.
    void SetMinInterval(uint16_t value);
    TKitTimerPoolEvent OnTimer;

    // Adds an item and answers its list index. Raises for an identifier already in the pool and
    // for an interval that is not a multiple of MinInterval. Refreshes the pool's timer.
    int Add(uint16_t ident, uint32_t interval, TNotifyEvent handler, void* data = nullptr);
    // Disables and frees the item; an empty pool stops its timer.
    void Remove(uint16_t ident);
    void ClearTimers();
    int ActiveTimers() const;
    int IndexOf(uint16_t ident) const;
    int Count() const { return int(items_.size()); }
    TKitTimerItem* Item(int index) const { return items_.at(size_t(index)); }
    TKitTimerItem* Find(uint16_t ident) const;

    // Whether the pool's timer runs, and the pulse counter (1 after the timer started).
    bool Active() const { return active_; }
    uint32_t PulseCounter() const { return pulseCounter_; }
    // Switches the pool's timer off, and on again when on is true and an item is enabled.
    void UpdateMainTimer(bool on);
    // One pulse: every enabled item whose divisor divides the pulse counter ticks. A handler's
    // exception is reported through the application's error report and the pulse goes on.
    void HandleTimers();

private:
    friend class TKitTimerItem;
    uint16_t minInterval_;
    std::vector<TKitTimerItem*> items_;
    uint32_t pulseCounter_ = 0;
    bool active_ = false;
    bool inHandler_ = false;
    bool updating_ = false;
    std::unique_ptr<TKitHiTimer> timer_;
};

// The timer of kit controls.
class TKitTimer : public QObject {
    Q_OBJECT
public:
    TKitTimer(uint16_t interval, bool global, bool enabled, TNotifyEvent handler, void* data = nullptr);
    ~TKitTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint16_t Interval() const { return interval_; }
    void SetInterval(uint16_t value);
    bool Global() const { return global_; }
    // The identifier in the global pool; 0 when none.
    uint16_t Ident() const { return ident_; }
    TNotifyEvent OnTimer;
    void* Data;

    // Calls OnTimer with the timer as sender.
    void Tick();

private:
    void Build();
    void Release();

    uint16_t ident_ = 0;
    bool global_;
    bool enabled_;
    uint16_t interval_;
    std::unique_ptr<TKitHiTimer> own_;
};

enum class TKitEditMode { emInsert, emOverwrite };

class TKitApplication : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerSlots = 250;
    static constexpr uint16_t kTimerIdentBase = 0xFD00;
    // The option bit: do without palettes on displays of 8 bits or less.
    static constexpr uint32_t kOptionNoPalette = 1;

    // lockFolder: where the instance lock lies (the user's runtime folder when empty).
    explicit TKitApplication(const QString& lockFolder = QString());
    ~TKitApplication() override;

    uint32_t Options() const { return options_; }
    void SetOptions(uint32_t value) { options_ = value; }

    TKitEditMode EditMode() const { return editMode_; }
    void SetEditMode(TKitEditMode mode);
    TNotifyEvent OnEditModeChange;
    // Whether a Shift, Ctrl or Alt key is held, as the edits share it.
    uint32_t ShiftState = 0;

    // Whether the desktop reports themes as active (the widget layer installs the question).
    bool ThemesSupported() const;
    void SetThemesQuery(std::function<bool()> query) { themesQuery_ = std::move(query); }
    bool GetUseThemes() const { return useThemes_ && ThemesSupported(); }
    // The stored flag alone.
    bool UseThemesFlag() const { return useThemes_; }
    void SetUseThemes(bool value);
    bool KitOnly() const { return kitOnly_; }
    void SetKitOnly(bool value) { kitOnly_ = value; }
    // Tells the windows that the theme changed (the widget layer installs it).
    void SetThemeAnnouncer(std::function<void(bool kitOnly)> announcer) { announcer_ = std::move(announcer); }
    void AnnounceThemeChange();

    int EffectDelay() const { return effectDelay_; }
    void SetEffectDelay(int value) { effectDelay_ = value; }
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& value) { mask_ = value; }

    const std::string& LogName() const { return logName_; }
    // Empty: the program's name with ".LOG"; no extension: ".LOG" added; placed in the folder of
    // LogPrefix unless that is ppFixed.
    void SetLogName(const std::string& name);
    TKitPathPrefix LogPrefix() const { return logPrefix_; }
    void SetLogPrefix(TKitPathPrefix value) { logPrefix_ = value; }
    int64_t LogMaxSize() const { return logMaxSize_; }
    void SetLogMaxSize(int64_t value) { logMaxSize_ = value; }

    const std::string& Company() const { return company_; }
    void SetCompany(const std::string& value) { company_ = value; }
    const std::string& Version() const { return version_; }
    void SetVersion(const std::string& value) { version_ = value; }
    // The application title (the application's name unless set).
    std::string Title() const;
    void SetTitle(const std::string& value) { title_ = value; titleSet_ = true; }
    // "Software\" + company\ + title\ (the program path when the title is empty) + version\.
    std::string RegistryPath() const;

    // An 8 x 8 image, white, with the colour wherever row and column parities differ. The same
    // colour as last time answers the cached image.
    const QImage& PatternBitmap(TColor color);

    // Another live process of the program holds the instance lock.
    bool PreviousInstance() const { return previousInstance_; }
    int CheckBoxWidth() const { return checkWidth_; }
    int CheckBoxHeight() const { return checkHeight_; }
    // The widget layer measures the style's check-box indicator.
    void SetCheckBoxGlyphSize(int width, int height);
    int64_t PerformanceFrequency() const { return performanceFrequency_; }

    TKitTimerPool* TimerPool() const { return timerPool_; }
    TKitIniCtrl* IniCtrl() const { return iniCtrl_; }

    // The global timers: a free slot s gives the identifier $FD00 + s; 0 when no slot is free or
    // the pool refuses the item.
    uint16_t AddTimer(uint32_t interval, TNotifyEvent handler, void* data = nullptr);
    void RemoveTimer(uint16_t ident);
    TKitTimerItem* FindTimer(uint16_t ident) const;

private:
    uint32_t options_ = 0x36;
    TKitEditMode editMode_ = TKitEditMode::emInsert;
    bool useThemes_ = true;
    bool kitOnly_ = false;
    std::function<bool()> themesQuery_;
    std::function<void(bool)> announcer_;
    int effectDelay_ = 3;
    TColor lastPatternColor_ = 0x1FFFFFFF;
    std::string mask_ = "#tdl";
    std::string logName_;
    TKitPathPrefix logPrefix_ = TKitPathPrefix::ppProgram;
    int64_t logMaxSize_ = -1;
    std::string company_;
    std::string version_;
    std::string title_;
    bool titleSet_ = false;
    TKitTimerPool* timerPool_;
    TKitIniCtrl* iniCtrl_;
    int64_t performanceFrequency_ = 0;
    std::unique_ptr<QLockFile> instanceLock_;
    bool previousInstance_ = false;
    int checkWidth_ = 13;
    int checkHeight_ = 13;
    QImage patternBitmap_;
    std::array<bool, kTimerSlots> slots_{};
};

// The global application object; none while the kit is not started.
TKitApplication* KitApplication();
// The application's registry path, or the one a default application would give.
std::string KitRegistryPath();

// Registers the kit units' start-up and shut-down (platform detection, the application object).
// Does nothing while the kit runs.
void RegisterKitUnits();

}  // namespace nemrix
