// The window-procedure component watching its owner's events, and the theme manager.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QWidget>

#include <vector>

#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitWndProcComponent.h"

using namespace nemrix;

namespace {

// Records the events it sees, and what the owner had seen by then.
class Recorder : public TKitWndProcComponent {
public:
    using TKitWndProcComponent::TKitWndProcComponent;
    std::vector<QEvent::Type> seen;
    bool stopUser = false;

protected:
    bool WndProc(QEvent* event) override {
        if (event->type() >= QEvent::User) seen.push_back(event->type());
        TKitWndProcComponent::WndProc(event);
        return stopUser && event->type() == QEvent::User;
    }
};

class Owner : public QWidget {
public:
    std::vector<QEvent::Type> seen;

protected:
    bool event(QEvent* e) override {
        if (e->type() >= QEvent::User) seen.push_back(e->type());
        return QWidget::event(e);
    }
};

void Send(QObject* to, QEvent::Type type) {
    QEvent e(type);
    QCoreApplication::sendEvent(to, &e);
}

}  // namespace

TEST(KitWndProc, WithoutAnOwnerWidgetNothingIsHooked) {
    Recorder none;
    none.Init();
    EXPECT_FALSE(none.IsHooked());
    QObject plain;
    auto* notWidget = new Recorder(&plain);
    notWidget->Init();
    EXPECT_FALSE(notWidget->IsHooked());
    EXPECT_EQ(notWidget->OwnerHandle(), nullptr);
}

TEST(KitWndProc, AHookedComponentSeesTheOwnersEventsFirst) {
    Owner owner;
    auto* hook = new Recorder(&owner);
    EXPECT_EQ(hook->MdiKind(), 0);
    hook->Loaded();  // hooks after loading
    ASSERT_TRUE(hook->IsHooked());
    hook->Init();    // a second Init while hooked does nothing
    Send(&owner, QEvent::User);
    EXPECT_EQ(hook->seen, std::vector<QEvent::Type>{QEvent::User});
    EXPECT_EQ(owner.seen, std::vector<QEvent::Type>{QEvent::User});

    hook->stopUser = true;  // an answered event never reaches the owner
    Send(&owner, QEvent::User);
    EXPECT_EQ(owner.seen.size(), 1u);

    hook->RestoreState();
    EXPECT_FALSE(hook->IsHooked());
    Send(&owner, QEvent::User);
    EXPECT_EQ(hook->seen.size(), 2u);
    EXPECT_EQ(owner.seen.size(), 2u);

    // The kit's re-init event hooks again; freeing the component gives the events back.
    hook->Init();
    Send(&owner, kKitReinitEvent);
    EXPECT_TRUE(hook->IsHooked());
    delete hook;
    Send(&owner, QEvent::User);
    EXPECT_EQ(owner.seen.back(), QEvent::User);

    // Not enabled, or designing without the design-time flag: no hook.
    auto* off = new Recorder(&owner);
    off->SetEnabled(false);
    off->Init();
    EXPECT_FALSE(off->IsHooked());
    auto* designed = new Recorder(&owner);
    designed->SetDesigning(true);
    designed->Loaded();
    EXPECT_FALSE(designed->IsHooked());
    designed->SetDesignTime(true);
    designed->Loaded();
    EXPECT_TRUE(designed->IsHooked());
    designed->SetDesignTime(false);
    EXPECT_FALSE(designed->IsHooked());
}

TEST(KitWndProc, AFrameWithADocumentAreaIsWatchedThroughTheAreasViewport) {
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* hook = new Recorder(&frame);
    EXPECT_EQ(hook->MdiKind(), 2);
    EXPECT_EQ(hook->OwnerHandle(), area->viewport());
    hook->Init();
    Send(area->viewport(), QEvent::User);
    Send(&frame, QEvent::Type(QEvent::User + 1));
    EXPECT_EQ(hook->seen, std::vector<QEvent::Type>{QEvent::User});
    hook->RestoreState();
    hook->SetMdiClient(true);
    EXPECT_EQ(hook->OwnerHandle(), &frame);
}

TEST(KitWndProc, AStyleChangeSwitchesThemeUseOffAndOn) {
    RegisterKitUnits();
    RegisterKitWidgetUnits();
    KitScope kit;
    ASSERT_NE(KitThemeManager(), nullptr);
    EXPECT_FALSE(KitThemeManager()->IsHooked());  // the global one has no owner
    TKitApplication* app = KitApplication();
    app->SetThemesQuery([] { return true; });
    std::vector<bool> announced;
    QWidget window;
    auto* manager = new TKitXPThemeManager(&window);
    manager->Init();
    // Every announcement sends the change to the windows again; the manager does not recurse.
    app->SetThemeAnnouncer([&](bool) {
        announced.push_back(app->UseThemesFlag());
        Send(&window, QEvent::StyleChange);
    });
    Send(&window, QEvent::StyleChange);
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    EXPECT_TRUE(app->GetUseThemes());

    // Without theme use nothing changes.
    announced.clear();
    app->SetUseThemes(false);
    announced.clear();
    Send(&window, QEvent::PaletteChange);
    EXPECT_TRUE(announced.empty());
    app->SetThemeAnnouncer(nullptr);
    app->SetThemesQuery(nullptr);
}
