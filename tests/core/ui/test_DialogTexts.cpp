// The windows the program opens from its menus and from the front panel's menus show every
// caption, check box, radio button and button with its whole text, in German, English and
// French: each is opened as the user opens it, looked at once it shows laid out, and closed.
// (The property dialogs of every component and element are walked in test_DialogWalk.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/CutTexts.h"
#include "common/MenuClicks.h"
#include "components/digital/Bt_And.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_Poti_analog.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class DialogTexts : public test::MainFormTest, public ::testing::WithParamInterface<int> {
protected:
    // The texts the window cuts, named with the window.
    void Look(QWidget& window) {
        for (const std::string& text : test::CutTexts(window)) {
            cut.push_back(window.metaObject()->className() + std::string(" \"") + window.windowTitle().toStdString() +
                          "\": " + text);
        }
    }
    std::vector<std::string> cut;
};

TEST_P(DialogTexts, EveryWindowOpenedFromTheMenusShowsItsWholeTexts) {
    test::ScopedLanguage language(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    ASSERT_NE(Paste<TBTPoti>(3000, 1000), nullptr);
    ASSERT_FALSE(panel->RootPage()->Elements.empty());
    TFP_Element* element = panel->RootPage()->Elements.front()->Element;
    ASSERT_NO_FATAL_FAILURE(Activate(*panel));

    // A modal window is looked at on the watchdog's turn after it came up (laid out and shown),
    // then closed; every window it opens in turn as well.
    int looked = 0;
    QWidget* seen = nullptr;
    // The windows that open windows of their own: the button that opens it, clicked once.
    const struct {
        const char* window;
        const char* button;
    } inner[] = {{"PreviewDlg", "TextBtn"}};
    std::set<QWidget*> opened;
    handler = [&](QWidget* modal) {
        if (modal != seen) {
            seen = modal;
            return true;
        }
        for (const auto& in : inner) {
            auto* button = modal->findChild<QPushButton*>(QLatin1String(in.button));
            if (modal->objectName() != QLatin1String(in.window) || button == nullptr || opened.count(button) != 0) continue;
            opened.insert(button);
            // From the event loop: the window it opens is served on a later turn.
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            seen = nullptr;
            return true;
        }
        Look(*modal);
        ++looked;
        seen = nullptr;
        modal->close();
        return true;
    };
    // A window that is no dialog of its own (a list beside the main window) is looked at when the
    // command is done.
    const auto others = [&] {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != form.get() && w != panel && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip)
                shown.insert(w);
        }
        return shown;
    };
    const std::set<QWidget*> before = others();
    const auto choose = [&](const char* name) {
        ASSERT_NO_FATAL_FAILURE(Activate(*form));
        QAction* item = form->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        test::ChooseFromMenuBar(*form->menuBar(), item);
    };
    const auto elementMenu = [&](const char* item) {
        ASSERT_NO_FATAL_FAILURE(Activate(*panel));
        const std::optional<QPoint> at = test::PlaceShowing(*panel, *element);
        ASSERT_TRUE(at.has_value());
        ASSERT_TRUE(test::ChooseFromContextMenuAt(panel, *at, QLatin1String(item))) << item;
    };
    const struct {
        const char* name;
        std::function<void()> open;
        int windows = 1;  // the windows it opens, those its windows open included
    } roads[] = {
        {"Frontplatte > Eigenschaften", [&] { choose("Eigenschaften1"); }},
        {"Frontplatte > Drucken, with its labels", [&] { choose("Drucken2"); }, 2},
        {"Datei > Drucken", [&] { choose("Drucken1"); }},
        {"Datei > Compilieren", [&] { choose("Compilieren"); }},
        {"Konfiguration > Anwendung", [&] { choose("Anwendung1"); }},
        {"Konfiguration > Hardware", [&] { choose("Hardware2"); }},
        {"Konfiguration > Vertrauensentscheidungen", [&] { choose("Vertrauen1"); }},
        {"Optionen > Stueckliste", [&] { choose("Stueckliste"); }},
        {"Hilfe > Info", [&] { choose("Info"); }},
        {"an element's Rahmen & Hintergrund", [&] { elementMenu("Rahmen"); }},
        {"an element's Web", [&] { elementMenu("Web"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        cut.clear();
        const int lookedBefore = looked;
        road.open();
        EXPECT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        for (QWidget* w : others()) {
            if (before.count(w) != 0) continue;
            Look(*w);
            ++looked;
            w->close();
        }
        EXPECT_GE(looked - lookedBefore, road.windows) << "a window did not come up";
        opened.clear();
        EXPECT_EQ(cut, std::vector<std::string>{});
    }
    handler = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace nemrix
