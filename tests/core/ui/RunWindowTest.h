#pragma once
// The roads of a user into the windows of a running circuit: the front panel's buttons clicked in
// its window, the configuration window's one entry double-clicked, its dialog worked in, and the
// window closed with its button.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

#include "core/ui/Dlg_Tree.h"
#include "core/ui/MainFormFixture.h"

namespace nemrix::test {

// A window the user acts in: shown, on the screen and the one that has the keys. A modal window's
// activation may still be on its way when it first shows; the user waits for it.
inline bool Ready(QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
           window->isActiveWindow();
}

// A click on a button of the shown panel window, which takes the keys as the user's click gives
// them (there is no window manager to do it here).
inline void ClickInPanelWindow(QToolButton& button) {
    QWidget& window = *button.window();
    EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
    window.raise();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(SpinUntil([&] { return Ready(&window); }, 30000));
    QTest::mouseClick(&button, Qt::LeftButton);
}

// What a step of the user in the entry's dialog came to: more to do on a later round, the dialog
// confirmed, or a window the step does not know.
enum class TDialogStep { Wait, Confirmed, NotMine };

class RunWindowTest : public MainFormTest {
protected:
    // Opens the configuration window the way given, double-clicks its one entry, lets `step` work
    // in the entry's dialog (called for each modal window above the configuration window, on every
    // round of the fixture's watchdog, until it says the dialog is confirmed) and closes the window
    // with its button.
    void EditInConfigurationWindow(const std::function<TDialogStep(QWidget* modal)>& step,
                                   const std::function<void()>& open) {
        int stage = 0;
        int entries = -1;
        handler = [&](QWidget* modal) {
            if (auto* tree = qobject_cast<TObjektliste*>(modal)) {
                entries = tree->VTree()->topLevelItemCount();
                if (stage == 0 && !Ready(tree)) return true;
                if (stage == 0 && entries == 1) {
                    stage = 1;
                    QWidget* view = tree->VTree()->viewport();
                    const QPoint at = tree->VTree()->visualItemRect(tree->VTree()->topLevelItem(0)).center();
                    QTimer::singleShot(0, tree, [view, at] {
                        QTest::mouseClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
                        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
                    });
                } else if (stage == 2) {
                    stage = 3;
                    QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
                }
                return true;
            }
            if (stage != 1) return false;
            if (!Ready(modal)) {
                // A window shown gets the keys (a window manager's part).
                if (modal->isVisible()) QApplication::setActiveWindow(modal);
                return true;
            }
            const TDialogStep result = step(modal);
            if (result == TDialogStep::Confirmed) stage = 2;
            return result != TDialogStep::NotMine;
        };
        open();
        const bool closed = SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000);
        handler = nullptr;
        ASSERT_TRUE(closed) << "stage " << stage << ", entries " << entries;
    }
    // The same with the entry's dialog edited and confirmed by `edit` at once (false: not its window).
    void EditInConfigurationWindow(const std::function<bool(QWidget* modal)>& edit, const std::function<void()>& open) {
        EditInConfigurationWindow(
            [&](QWidget* modal) { return edit(modal) ? TDialogStep::Confirmed : TDialogStep::NotMine; }, open);
    }

    void ClickInPanel(QToolButton& button) { ClickInPanelWindow(button); }
};

}  // namespace nemrix::test
