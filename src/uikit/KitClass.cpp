/*
 * Runs the kit's shared timers and application-wide state. A pool drives many logical items from
 * one main timer: each pulse advances a counter, and an item ticks when its divisor divides that
 * counter. Control timers borrow an item from the application's pool when they are global and the
 * application exists, otherwise they own a separate timer. The application object is created and
 * destroyed by the kit's unit start-up and shut-down, so code that reaches it through
 * KitApplication() must expect null outside that span.
 */
#include "uikit/KitClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

#include "platform/Clock.h"
#include "uikit/KitCont.h"
#include "uikit/KitFaceController.h"
#include "uikit/KitGlyph.h"
#include "uikit/KitIniCtrl.h"
#include "uikit/KitStartup.h"
#include "uikit/KitUtils.h"

namespace nemrix {

namespace {

TKitApplication* g_application = nullptr;

// Empty parts drop out together with their backslash: "Firm", "Tool", "1.2" give
// "Software\Firm\Tool\1.2\", while a title alone gives "Software\Tool\". An empty title is
// replaced by the program path stem.
std::string RegistryPathOf(const std::string& company, const std::string& title, const std::string& version) {
    std::string path = "Software\\";
    if (!company.empty()) path += company + "\\";
    path += (title.empty() ? KitProgramPathStem() : title) + "\\";
    if (!version.empty()) path += version + "\\";
    return path;
}

}  // namespace

// ---- TKitTimerItem

TKitTimerItem::TKitTimerItem(TKitTimerPool* pool, uint16_t ident, std::vector<TKitTimerItem*>* list)
    : pool_(pool), list_(list), ident_(ident) {
    if (pool == nullptr || list == nullptr) throw EInvalidOperation("TKitTimerItem: Invalid Owner or List");
    // The default interval of 1000 gives divisor 20 in a pool of 50; a pool minimum above 1000
    // would give 0, which is raised to 1 because the pulse takes a remainder by it.
    divisor_ = std::max<uint32_t>(1, interval_ / std::max<uint16_t>(1, pool->MinInterval()));
    list_->push_back(this);
}

TKitTimerItem::~TKitTimerItem() {
    enabled_ = false;
    OnTimer = nullptr;
    // Leaving the list here is what lets the pool remove an item simply by deleting it.
    auto it = std::find(list_->begin(), list_->end(), this);
    if (it != list_->end()) list_->erase(it);
}

void TKitTimerItem::SetEnabled(bool value) {
    if (value == enabled_) return;
    if (value && callCount_ == 0) return;
    // The pool's main timer is not touched: disabling items does not stop it, so an item enabled
    // again resumes with the next matching pulse.
    enabled_ = value;
    counter_ = 0;
}

void TKitTimerItem::SetInterval(uint32_t ms) {
    const uint32_t minInterval = std::max<uint16_t>(1, pool_->MinInterval());
    // With a minimum of 50, 75 is ignored and 200 gives divisor 4. Zero passes this test as a
    // multiple and is then replaced by the minimum.
    if (ms == interval_ || ms % minInterval != 0) return;
    if (ms == 0) ms = minInterval;
    divisor_ = ms / minInterval;
    interval_ = ms;
    counter_ = 0;
}

void TKitTimerItem::Tick() {
    if (!enabled_) return;
    counter_ = counter_ == INT32_MAX ? 0 : counter_ + 1;
    // The item is switched off before its handler runs, so with a call count of 3 the third tick
    // still fires and the handler may enable the item again. The default of -1 never matches, as
    // the counter does not go below 0.
    if (counter_ == callCount_) enabled_ = false;
    if (OnTimer) {
        OnTimer(pool_);
    } else if (pool_->OnTimer) {
        pool_->OnTimer(pool_, ident_, counter_);
    }
}

// ---- TKitTimerPool

TKitTimerPool::TKitTimerPool(QObject* owner) : TKitTimerPool(owner, 1000) {}

TKitTimerPool::TKitTimerPool(QObject* owner, uint16_t minInterval)
    : TKitCustomComponent(owner), minInterval_(std::max<uint16_t>(1, minInterval)) {}

TKitTimerPool::~TKitTimerPool() {
    // The main timer's handler captures the pool, so ClearTimers stops that timer before the items
    // go.
    Destroying();
    ClearTimers();
    timer_.reset();
}

void TKitTimerPool::SetMinInterval(uint16_t value) {
    if (value == 0 || !(IsLoading() || IsDesigning())) return;
    minInterval_ = value;
}

int TKitTimerPool::IndexOf(uint16_t ident) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->Ident() == ident) return int(i);
    }
    return -1;
}

TKitTimerItem* TKitTimerPool::Find(uint16_t ident) const {
    const int i = IndexOf(ident);
    return i < 0 ? nullptr : items_[size_t(i)];
}

int TKitTimerPool::ActiveTimers() const {
    return int(std::count_if(items_.begin(), items_.end(), [](const TKitTimerItem* i) { return i->Enabled(); }));
}

// Both checks come before the item is created, so a refused call leaves the list unchanged. The
// item appends itself, which makes the last index the answer.
int TKitTimerPool::Add(uint16_t ident, uint32_t interval, TNotifyEvent handler, void* data) {
    const int existing = IndexOf(ident);
    if (existing >= 0)
        throw EKitError("Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(existing) + ")");
    if (interval < minInterval_ || interval % minInterval_ != 0) throw EKitError(kKitIntervalText);
    auto* item = new TKitTimerItem(this, ident, &items_);
    item->SetInterval(interval);
    item->OnTimer = std::move(handler);
    item->Data = data;
    UpdateMainTimer(true);
    return int(items_.size()) - 1;
}

void TKitTimerPool::Remove(uint16_t ident) {
    const int index = IndexOf(ident);
    if (index < 0) return;
    const bool wasUpdating = updating_;
    // HandleTimers skips its pulse while this is set. The former value is put back, not false, so
    // nested use keeps the outer guard.
    updating_ = true;
    TKitTimerItem* item = items_[size_t(index)];
    item->SetEnabled(false);
    item->OnTimer = nullptr;
    delete item;
    updating_ = wasUpdating;
    if (items_.empty()) UpdateMainTimer(false);
}

void TKitTimerPool::ClearTimers() {
    UpdateMainTimer(false);
    while (!items_.empty()) delete items_.back();
}

void TKitTimerPool::UpdateMainTimer(bool on) {
    if (IsDesigning()) return;
    if (on && !timer_) {
        timer_ = std::make_unique<TKitHiTimer>();
        timer_->SetUseThread(false);
    }
    // The timer is stopped even when it is to run again, so that interval and handler are set on a
    // resting timer.
    active_ = false;
    if (timer_) timer_->SetEnabled(false);
    if (on && ActiveTimers() > 0) {
        timer_->SetInterval(minInterval_);
        timer_->SetOnTimer([this](QObject*) { HandleTimers(); });
        try {
            timer_->SetEnabled(true);
        } catch (const EOutOfResources&) {
            throw EOutOfResources(kKitNoTimerText);
        }
        // Each restart begins the count anew for all items, also when Add causes it. With divisor
        // 4 an item first ticks on the fourth pulse, one full interval after the start.
        pulseCounter_ = 1;
        active_ = true;
    }
}

void TKitTimerPool::HandleTimers() {
    // A pulse that arrives while a handler is still running, for example from a nested event loop,
    // is dropped and does not advance the counter.
    if (updating_ || inHandler_) return;
    inHandler_ = true;
    QPointer<TKitTimerPool> alive(this);
    // Iterates over a copy because handlers may change the list; items added during this pulse
    // wait for a later one.
    const std::vector<TKitTimerItem*> snapshot = items_;
    for (TKitTimerItem* item : snapshot) {
        // A handler may have removed items (or freed the pool) meanwhile.
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) continue;
        if (!item->Enabled() || pulseCounter_ % item->Divisor() != 0) continue;
        try {
            item->Tick();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
        // Once a handler has freed the pool, no member may be touched, not even to reset
        // inHandler_.
        if (!alive) return;
    }
    // After the wrap the counter is 0, which every divisor divides, so all enabled items are due
    // on that pulse.
    pulseCounter_ = pulseCounter_ == UINT32_MAX ? 0 : pulseCounter_ + 1;
    inHandler_ = false;
}

// ---- TKitTimer

TKitTimer::TKitTimer(uint16_t interval, bool global, bool enabled, TNotifyEvent handler, void* data)
    : OnTimer(std::move(handler)), Data(data), global_(global), enabled_(enabled), interval_(interval) {
    Build();
}

TKitTimer::~TKitTimer() { Release(); }

void TKitTimer::Build() {
    Release();
    TKitApplication* app = KitApplication();
    if (global_ && app != nullptr) {
        // The application's pool accepts multiples of 50 only, so the interval is rounded up: 120
        // becomes 150, and 0 becomes 50. interval_ keeps the value asked for.
        const uint32_t rounded = (uint32_t(interval_) + 49) / 50 * 50;
        ident_ = app->AddTimer(std::max<uint32_t>(50, rounded), [this](QObject*) { Tick(); }, Data);
        if (ident_ == 0) throw EOutOfResources(kKitNoTimerText);
        // A new pool item starts enabled, so the wanted state has to be applied afterwards.
        if (TKitTimerItem* item = app->FindTimer(ident_)) item->SetEnabled(enabled_);
        return;
    }
    // Not global, or no kit application running: a timer of its own.
    own_ = std::make_unique<TKitHiTimer>();
    own_->SetUseThread(false);
    own_->SetInterval(interval_);
    own_->SetOnTimer([this](QObject*) { Tick(); });
    own_->SetEnabled(enabled_);
}

// The handlers capture this and must be gone before the timer is. If the application has already
// ended, its pool went with it and just the identifier is cleared.
void TKitTimer::Release() {
    if (ident_ != 0) {
        if (TKitApplication* app = KitApplication()) {
            if (TKitTimerItem* item = app->FindTimer(ident_)) {
                item->SetEnabled(false);
                item->OnTimer = nullptr;
            }
            app->RemoveTimer(ident_);
        }
        ident_ = 0;
    }
    if (own_) {
        own_->SetEnabled(false);
        own_.reset();
    }
}

void TKitTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    if (ident_ != 0) {
        if (TKitApplication* app = KitApplication()) {
            if (TKitTimerItem* item = app->FindTimer(ident_)) item->SetEnabled(value);
        }
    } else if (own_) {
        own_->SetEnabled(value);
    }
}

void TKitTimer::SetInterval(uint16_t value) {
    if (value == interval_) return;
    interval_ = value;
    if (ident_ != 0) {
        if (TKitApplication* app = KitApplication()) {
            if (TKitTimerItem* item = app->FindTimer(ident_)) item->SetInterval(value);
        }
    } else if (own_) {
        own_->SetInterval(value);
    }
}

void TKitTimer::Tick() {
    if (OnTimer) OnTimer(this);
}

// ---- TKitApplication

TKitApplication::TKitApplication(const QString& lockFolder) {
    SetLogName(std::string());
    QString folder = lockFolder;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString name = QString::fromLatin1(KitSystemSource().ProgramName().c_str()).toUpper();
    instanceLock_ = std::make_unique<QLockFile>(QDir(folder).filePath((name.isEmpty() ? QStringLiteral("NEMRIX") : name) +
                                                                      QStringLiteral(".lock")));
    instanceLock_->setStaleLockTime(0);  // only a dead holder makes a lock stale
    if (!instanceLock_->tryLock(0)) {
        // Only a lock held by someone else counts as a previous instance; a missing permission,
        // for instance, does not.
        previousInstance_ = instanceLock_->error() == QLockFile::LockFailedError;
    }
    // The 50 ms step must match the rounding in TKitTimer::Build, or the pool would refuse its
    // intervals.
    timerPool_ = new TKitTimerPool(this, 50);
    editMode_ = TKitEditMode::emInsert;
    iniCtrl_ = new TKitIniCtrl(this);
    performanceFrequency_ = platform::GetClock().PerformanceFrequency();
}

TKitApplication::~TKitApplication() {
    delete iniCtrl_;
    delete timerPool_;
    // Has no effect when this process never got the lock, so a second instance leaves the first
    // one's lock file in place.
    if (instanceLock_) instanceLock_->unlock();
}

void TKitApplication::SetEditMode(TKitEditMode mode) {
    if (mode == editMode_) return;
    editMode_ = mode;
    if (OnEditModeChange) OnEditModeChange(this);
}

bool TKitApplication::ThemesSupported() const { return themesQuery_ ? themesQuery_() : true; }

void TKitApplication::SetUseThemes(bool value) {
    if (value == useThemes_) return;
    // Switching on is refused without theme support; switching off is always possible.
    if (value && !ThemesSupported()) return;
    useThemes_ = value;
    AnnounceThemeChange();
}

void TKitApplication::AnnounceThemeChange() {
    if (announcer_) announcer_(kitOnly_);
}

void TKitApplication::SetLogName(const std::string& name) {
    std::string log = name.empty() ? KitProgramPathStem() + ".LOG" : name;
    if (!KitHasExtension(log)) log += ".LOG";
    // Any folder in the given name is replaced by the prefix folder. A later SetLogPrefix just
    // stores the prefix, so the name has to be set again to move the log.
    if (logPrefix_ != TKitPathPrefix::ppFixed) log = KitPathPrefix(logPrefix_, true) + KitExtractFileName(log);
    logName_ = log;
}

std::string TKitApplication::Title() const {
    // The separate flag lets a title be set to empty on purpose, which makes the registry path use
    // the program path stem.
    if (titleSet_) return title_;
    return QCoreApplication::instance() ? KitToBytes(QCoreApplication::applicationName()) : std::string();
}

std::string TKitApplication::RegistryPath() const { return RegistryPathOf(company_, Title(), version_); }

// Answers a reference to the one cached image, so a call with another colour repaints what earlier
// callers still refer to.
const QImage& TKitApplication::PatternBitmap(TColor color) {
    if (!patternBitmap_.isNull() && color == lastPatternColor_) return patternBitmap_;
    if (patternBitmap_.isNull()) {
        patternBitmap_ = QImage(8, 8, QImage::Format_RGB32);
    }
    patternBitmap_.fill(Qt::white);
    const QRgb rgb = KitColorToRgb(color);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if ((x & 1) != (y & 1)) patternBitmap_.setPixel(x, y, rgb);
        }
    }
    lastPatternColor_ = color;
    return patternBitmap_;
}

void TKitApplication::SetCheckBoxGlyphSize(int width, int height) {
    checkWidth_ = width;
    checkHeight_ = height;
}

uint16_t TKitApplication::AddTimer(uint32_t interval, TNotifyEvent handler, void* data) {
    for (int s = 0; s < kTimerSlots; ++s) {
        if (slots_[size_t(s)]) continue;
        // Slot 0 gives 0xFD01 and slot 249 gives 0xFDFA, so a valid identifier is never 0, the
        // value that reports failure.
        const uint16_t ident = uint16_t(kTimerIdentBase + s + 1);
        try {
            timerPool_->Add(ident, interval, std::move(handler), data);
        } catch (const EKitError&) {
            return 0;
        }
        // The slot is taken only after the pool accepted the item, so a refusal does not use it
        // up.
        slots_[size_t(s)] = true;
        return ident;
    }
    return 0;
}

void TKitApplication::RemoveTimer(uint16_t ident) {
    // Also lets the failure value 0 through harmlessly.
    if (ident <= kTimerIdentBase) return;
    const int slot = ident - kTimerIdentBase - 1;
    timerPool_->Remove(ident);
    if (slot >= 0 && slot < kTimerSlots) slots_[size_t(slot)] = false;
}

TKitTimerItem* TKitApplication::FindTimer(uint16_t ident) const { return timerPool_->Find(ident); }

TKitApplication* KitApplication() { return g_application; }

std::string KitRegistryPath() {
    if (g_application != nullptr) return g_application->RegistryPath();
    const std::string title = QCoreApplication::instance() ? KitToBytes(QCoreApplication::applicationName()) : std::string();
    // Without an application object, company and version are empty, as they are in a newly created
    // one.
    return RegistryPathOf({}, title, {});
}

void RegisterKitUnits() {
    if (KitStarted()) return;
    // Live glyphs keep the cache's lists; an empty cache goes with the kit.
    RegisterKitUnit(KitUnit::Glyph, nullptr, [] {
        if (KitGlyphCache() != nullptr && KitGlyphCache()->IsEmpty()) KitFreeGlyphCache();
    });
    RegisterKitUnit(KitUnit::SystemQuery, [] { DetectPlatform(); }, nullptr);
    RegisterKitUnit(
        KitUnit::Class, [] { g_application = new TKitApplication(); },
        [] {
            // The pointer is cleared after the delete, so KitApplication() still answers the
            // object while its destructor runs. During construction it answers null.
            delete g_application;
            g_application = nullptr;
        });
    RegisterKitUnit(KitUnit::Cont, [] { KitCreateContainer(); }, [] { KitFreeContainer(); });
    RegisterKitUnit(KitUnit::FaceState, [] { KitRegisterFaceStates(); }, [] { KitFreeFaceStates(); });
}

}  // namespace nemrix
