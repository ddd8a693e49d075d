/*
 * Hooks a component into its owner's event stream through Qt's event filter. Loading leads through
 * Init to InstallHook, which picks the widget to watch and remembers it; eventFilter then compares
 * each incoming object with the remembered ones to choose WndProc or AppHook. RestoreHook clears
 * that state, so later events pass straight through. The theme manager builds on WndProc to switch
 * theme use off and on when the look changes.
 */
#include "uikit/ui/KitWndProcComponent.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"

namespace nemrix {

namespace {

QMdiArea* MdiAreaOf(QWidget* w) {
    if (auto* main = qobject_cast<QMainWindow*>(w)) return qobject_cast<QMdiArea*>(main->centralWidget());
    return nullptr;
}

QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) != nullptr) return w;
    return nullptr;
}

TKitXPThemeManager* g_themeManager = nullptr;

}  // namespace

// The kind is settled once, here: a main window counts as 2 only if its QMdiArea is already the
// central widget. A widget directly inside a QMdiSubWindow counts as 1, like the subwindow itself.
TKitWndProcComponent::TKitWndProcComponent(QObject* owner) : TKitCustomComponent(owner) {
    if (auto* w = qobject_cast<QWidget*>(owner)) {
        if (qobject_cast<QMdiSubWindow*>(w) != nullptr || qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr)
            mdiKind_ = 1;
        else if (MdiAreaOf(w) != nullptr)
            mdiKind_ = 2;
    }
}

TKitWndProcComponent::~TKitWndProcComponent() {
    Destroying();
    RestoreHook();
}

// Only stores the flag and notifies: the base EnabledChanged is empty, so an existing hook stays
// until RestoreHook.
void TKitWndProcComponent::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    EnabledChanged();
}

void TKitWndProcComponent::SetDesignTime(bool value) {
    if (value == designTime_) return;
    designTime_ = value;
    DesignEnabledChanged();
}

void TKitWndProcComponent::Loaded() {
    TKitCustomComponent::Loaded();
    if (!IsDesigning() || designTime_) Init();
}

void TKitWndProcComponent::Init() {
    if (enabled_ && !IsHooked()) InstallHook();
}

void TKitWndProcComponent::RestoreState() { RestoreHook(); }

QWidget* TKitWndProcComponent::OwnerHandle() const {
    auto* owner = qobject_cast<QWidget*>(Owner());
    if (owner == nullptr) return nullptr;
    // Read at hook time, so changing MdiClient while hooked has no effect until the next
    // InstallHook.
    if (mdiKind_ == 2 && !mdiClient_) {
        if (QMdiArea* area = MdiAreaOf(owner)) return area->viewport();
    }
    return owner;
}

bool TKitWndProcComponent::InstallHook() {
    QWidget* target = OwnerHandle();
    if (target == nullptr || IsHooked() || (IsDesigning() && !designTime_)) return false;
    if (hookApp_) {
        if (QWidget* main = MainWindow()) {
            main->installEventFilter(this);
            appWatched_ = main;
        }
    }
    target->installEventFilter(this);
    watched_ = target;
    return true;
}

void TKitWndProcComponent::RestoreHook() {
    // Silent lasts for one restore. The filter then stays on the owner, but with watched_ null its
    // events match nothing in eventFilter.
    if (!silent_ && watched_) watched_->removeEventFilter(this);
    if (appWatched_ && appWatched_ != watched_) appWatched_->removeEventFilter(this);
    watched_ = nullptr;
    appWatched_ = nullptr;
    silent_ = false;
}

bool TKitWndProcComponent::AppHook(QEvent*) { return true; }

bool TKitWndProcComponent::WndProc(QEvent* event) {
    if (event->type() == kKitReinitEvent) Init();
    if (event->type() == QEvent::Close && mdiKind_ == 1) RestoreHook();
    return false;
}

void TKitWndProcComponent::DesignEnabledChanged() {
    if (IsDesigning() && !designTime_) RestoreHook();
}

bool TKitWndProcComponent::eventFilter(QObject* watched, QEvent* event) {
    if (IsDestroying()) return false;
    // When the owner is also the main window, WndProc alone gets the event and AppHook is not
    // called.
    if (watched == watched_.data()) return WndProc(event);
    if (watched == appWatched_.data()) AppHook(event);
    return false;
}

bool TKitXPThemeManager::WndProc(QEvent* event) {
    const bool stop = TKitWndProcComponent::WndProc(event);
    TKitApplication* app = KitApplication();
    // Without switching_, the style changes sent by SetUseThemes would start another switch from
    // inside this one.
    if (app == nullptr || switching_) return stop;
    switch (event->type()) {
        case QEvent::Polish:
            app->SetUseThemes(app->ThemesSupported());
            break;
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::ThemeChange:
            if (app->UseThemesFlag()) {
                // Switching announces the change to every window, which comes back here.
                switching_ = true;
                app->SetUseThemes(false);
                app->SetUseThemes(true);
                switching_ = false;
            }
            break;
        default: break;
    }
    return stop;
}

TKitXPThemeManager* KitThemeManager() { return g_themeManager; }

void RegisterKitWidgetUnits() {
    if (KitStarted()) return;
    RegisterKitUnit(
        KitUnit::XPThemeManager, [] { g_themeManager = new TKitXPThemeManager(); },
        [] {
            // Clearing the pointer makes KitThemeManager return null after shutdown instead of a
            // dangling address.
            delete g_themeManager;
            g_themeManager = nullptr;
        });
}

}  // namespace nemrix
