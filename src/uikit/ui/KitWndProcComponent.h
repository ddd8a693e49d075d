#pragma once
// A component that watches the events of the widget that owns it: it puts itself in front of
// the owner (as an event filter), so that a descendant sees and answers the owner's events
// before the owner does, without the owner's cooperation. For a window with a multi-document
// area it watches the area's viewport instead (unless MdiClient is set); with AppHook it also
// watches the application's main window.
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "uikit/KitCustomComponent.h"

namespace nemrix {

// The kit's event that makes hooked components hook again (after the owner was rebuilt).
inline constexpr QEvent::Type kKitReinitEvent = QEvent::Type(45107);

class TKitWndProcComponent : public TKitCustomComponent {
    Q_OBJECT
public:
    explicit TKitWndProcComponent(QObject* owner = nullptr);
    ~TKitWndProcComponent() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Hook at design time too.
    bool DesignTime() const { return designTime_; }
    void SetDesignTime(bool value);
    // Restore without touching the owner.
    bool Silent() const { return silent_; }
    void SetSilent(bool value) { silent_ = value; }
    // For a window with a multi-document area: watch the window itself, not the area.
    bool MdiClient() const { return mdiClient_; }
    void SetMdiClient(bool value) { mdiClient_ = value; }
    // Also watch the application's main window.
    bool HookApp() const { return hookApp_; }
    void SetHookApp(bool value) { hookApp_ = value; }
    // 0 no multi-document window, 1 a document window inside one, 2 the frame that holds the area.
    int MdiKind() const { return mdiKind_; }

    void Loaded() override;
    // Hooks when enabled and not hooked yet.
    virtual void Init();
    // Gives the owner its events back.
    virtual void RestoreState();
    bool InstallHook();
    void RestoreHook();
    bool IsHooked() const { return !watched_.isNull(); }
    bool IsAppHooked() const { return !appWatched_.isNull(); }
    // The widget whose events are watched: the area's viewport of a frame, else the owner.
    QWidget* OwnerHandle() const;

protected:
    // An event of the main window; answers whether it is handled here (the main window gets it
    // anyway: its own handling is never skipped).
    virtual bool AppHook(QEvent* event);
    // An event of the owner before the owner sees it; true stops it. The base re-hooks on the
    // kit's re-init event and gives an owning document window's events back when it closes.
    virtual bool WndProc(QEvent* event);
    virtual void DesignEnabledChanged();
    virtual void EnabledChanged() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enabled_ = true;
    bool designTime_ = false;
    bool silent_ = false;
    bool mdiClient_ = false;
    bool hookApp_ = false;
    int mdiKind_ = 0;
    QPointer<QObject> watched_;
    QPointer<QWidget> appWatched_;
};

// Keeps the kit's theme use in step with the desktop: a style, palette or theme change of the
// owner switches theme use off and on again, which tells every window.
class TKitXPThemeManager : public TKitWndProcComponent {
    Q_OBJECT
public:
    using TKitWndProcComponent::TKitWndProcComponent;

protected:
    bool WndProc(QEvent* event) override;

private:
    bool switching_ = false;
};

// The global theme manager (no owner, so it watches nothing); none while the kit is stopped.
TKitXPThemeManager* KitThemeManager();

// Registers the widget side's kit units (the global theme manager). Call with RegisterKitUnits.
void RegisterKitWidgetUnits();

}  // namespace nemrix
