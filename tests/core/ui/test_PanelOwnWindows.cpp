// Every window the front-panel window opens belongs to it: its parent chain reaches the panel
// window, so that a window manager puts it over the panel and leaves the panel where it was above
// the main window. Each window is opened through its road: a click on the panel's tool (also while
// the main window is still the active one, as when the window manager activates the panel after
// the click), a key typed in the panel, a double click on an element, the menus of the page, of an
// element and of the tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>

#include "common/MenuClicks.h"
#include "components/digital/Bt_And.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// Whether `owner` is the window or one of the windows it came from.
bool OwnedBy(const QWidget* window, const QWidget* owner) {
    for (const QWidget* w = window->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (w == owner) return true;
    }
    return false;
}

class PanelOwnWindows : public test::MainFormTest {
protected:
    // A place of the page that no element covers.
    static std::optional<QPoint> EmptyPlaceOfPage(QWidget& window, QWidget& page) {
        for (int y = page.height() - 4; y > 2; y -= 7) {
            for (int x = page.width() - 4; x > 2; x -= 7) {
                const QPoint at = page.mapTo(&window, QPoint(x, y));
                if (test::DrawnWidgetAt(window, at) == &page) return at;
            }
        }
        return std::nullopt;
    }
};

TEST_F(PanelOwnWindows, EveryWindowThePanelOpensHasThePanelWindowAsItsParent) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_NE(Paste<TBTPoti>(3000, 1000), nullptr);
    ASSERT_NE(panel->RootPage(), nullptr);
    ASSERT_FALSE(panel->RootPage()->Elements.empty());
    TFP_Element* element = panel->RootPage()->Elements.front()->Element;
    ASSERT_NE(element, nullptr);
    ASSERT_NO_FATAL_FAILURE(Activate(*panel));
    // Two panels: the tab bar shows, with its menu.
    ASSERT_NO_FATAL_FAILURE(Activate(*form));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(panel->TabControl1->count(), 2);
    panel->TabControl1->setCurrentIndex(0);

    // The window that came up, and whether it was the panel's; it is closed at once.
    QString opened;
    bool owned = false;
    handler = [&](QWidget* modal) {
        if (!opened.isEmpty()) return false;
        opened = modal->metaObject()->className() + QStringLiteral(" \"") + modal->windowTitle() + QStringLiteral("\"");
        owned = OwnedBy(modal, panel);
        modal->close();
        return true;
    };
    const auto click = [&](const char* tool) {
        QToolButton* button = panel->Button(tool);
        ASSERT_NE(button, nullptr) << tool;
        ASSERT_TRUE(button->isVisible()) << tool;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto key = [&](Qt::Key k) {
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        QTest::keyClick(panel, k);
    };
    const auto doubleClick = [&](std::optional<QPoint> at) {
        ASSERT_TRUE(at.has_value());
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        QTest::mouseDClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, *at);
    };
    // A right click through the window, and the item of the menu that begins with `item`.
    const auto pageMenu = [&](std::optional<QPoint> at, const char* item) {
        ASSERT_TRUE(at.has_value());
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        ASSERT_TRUE(test::ChooseFromContextMenuAt(panel, *at, QLatin1String(item))) << item;
    };
    const struct Road {
        const char* name;
        bool running;
        bool mainWindowActive;  // the main window is the active window as the road begins
        std::function<void()> open;
    } roads[] = {
        {"DlgBtn", false, true, [&] { click("DlgBtn"); }},
        {"DlgBtn, the panel active", false, false, [&] { click("DlgBtn"); }},
        {"PrintBtn", false, true, [&] { click("PrintBtn"); }},
        {"GridColorBtn", false, true,
         [&] {
             auto* colour = panel->findChild<TKitSpeedButton*>(QStringLiteral("GridColorBtn"));
             ASSERT_NE(colour, nullptr);
             QTest::mouseClick(colour, Qt::LeftButton, Qt::NoModifier, colour->rect().center());
         }},
        {"the tab's menu, Eigenschaften...", false, false,
         [&] {
             const QRect tab = panel->TabControl1->tabRect(0);
             ASSERT_TRUE(test::RightClickMenu(panel->TabControl1, tab.center(), [](QMenu& menu) {
                 test::ClickMenuItem(menu, menu.actions().front());
             }));
         }},
        {"the page's menu, Eigenschaften...", false, false, [&] { pageMenu(EmptyPlaceOfPage(*panel, *panel->RootPage()), "Eigenschaften"); }},
        {"an element's menu, Rahmen && Hintergrund...", false, false, [&] { pageMenu(test::PlaceShowing(*panel, *element), "Rahmen"); }},
        {"an element's menu, Web...", false, false, [&] { pageMenu(test::PlaceShowing(*panel, *element), "Web"); }},
        {"a double click on an element", false, false, [&] { doubleClick(test::PlaceShowing(*panel, *element)); }},
        {"SaveBtn", true, true, [&] { click("SaveBtn"); }},
        {"OpenBtn", true, true, [&] { click("OpenBtn"); }},
        {"InternalBtn (Anwendung)", true, true, [&] { click("InternalBtn"); }},
        {"InternalBtn, the panel active", true, false, [&] { click("InternalBtn"); }},
        {"HWBtn", true, true, [&] { click("HWBtn"); }},
        {"DlgBtn in the run", true, true, [&] { click("DlgBtn"); }},
        {"PrintBtn in the run", true, true, [&] { click("PrintBtn"); }},
        {"F2", true, false, [&] { key(Qt::Key_F2); }},
        {"F3", true, false, [&] { key(Qt::Key_F3); }},
        {"F5", true, false, [&] { key(Qt::Key_F5); }},
        {"F6", true, false, [&] { key(Qt::Key_F6); }},
        {"F7", true, false, [&] { key(Qt::Key_F7); }},
    };
    // Every tool shows during the run.
    TFrontplatte::TOptions& options = panel->Options;
    options.OpenBtn = options.SaveBtn = options.DlgBtn = options.InternalBtn = options.HWBtn = true;
    options.PrintBtn = options.CopyBtn = true;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (road.running != form->Run().Running()) {
            ASSERT_NO_FATAL_FAILURE(Activate(*form));
            if (road.running) {
                ASSERT_NO_FATAL_FAILURE(StartRunByKey());
            } else {
                ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            }
        }
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        if (road.mainWindowActive) {
            ASSERT_NO_FATAL_FAILURE(Activate(*form));
        }
        opened.clear();
        road.open();
        EXPECT_TRUE(SpinUntil([&] { return !opened.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 30000));
        EXPECT_TRUE(owned) << opened.toStdString();
    }
    if (form->Run().Running()) {
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    }
    handler = nullptr;
}

}  // namespace
}  // namespace nemrix
