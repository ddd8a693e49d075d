#pragma once
// The roads of a user into the windows of a running circuit: the front panel's buttons clicked in
// its window, the configuration window's one entry double-clicked, its dialog worked in, and the
// window closed with its button; the hardware window closed with its OK, its lines' change dialogs
// confirmed before.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/MainFormFixture.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "uikit/ui/KitListBox.h"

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

    // The OK of a window: the property dialog's, a message box's, or a dialog's own.
    static QAbstractButton* OkOf(QWidget* modal) {
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn")); ok != nullptr && ok->isVisible()) {
            return ok;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) return box->button(QMessageBox::Ok);
        return nullptr;
    }

    // The panel's hardware window: with `change`, every line clicked and its change dialog
    // confirmed untouched; then the window's OK.
    void InHardwareWindow(bool change) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("HWBtn"));
        ASSERT_NE(button, nullptr);
        int line = 0;
        int changes = 0;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        std::vector<QPointer<QWidget>> answered;
        handler = [&](QWidget* modal) {
            auto* overview = qobject_cast<THardware_Dlg*>(modal);
            if (overview == nullptr) {
                if (std::find(answered.begin(), answered.end(), modal) != answered.end()) return true;
                if (!Ready(modal)) {
                    if (modal->isVisible()) QApplication::setActiveWindow(modal);
                    return true;
                }
                QAbstractButton* ok = OkOf(modal);
                if (ok == nullptr) return false;
                answered.emplace_back(modal);
                ++changes;
                QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
                return true;
            }
            if (pending || closing || !Ready(overview)) {
                if (!closing && !pending && overview->isVisible()) QApplication::setActiveWindow(overview);
                return true;
            }
            if (!change || line == static_cast<int>(overview->Rows().size())) {
                closing = true;
                QTimer::singleShot(0, overview, [overview, &closed] {
                    QTest::mouseClick(overview->OKBtn, Qt::LeftButton);
                    closed = true;
                });
                return true;
            }
            TKitMyListBox* list = overview->ListBox1->List();
            list->scrollTo(list->model()->index(line, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(line).center());
            ++line;
            if (overview->ListBox1->SelCount() != 1 || !overview->ChangeBtn->isEnabled()) return true;
            pending = true;
            QTimer::singleShot(0, overview, [overview, &pending] {
                QTest::mouseClick(overview->ChangeBtn, Qt::LeftButton);
                pending = false;
            });
            return true;
        };
        ClickInPanel(*button);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 60000);
        handler = nullptr;
        ASSERT_TRUE(done) << "line " << line;
        if (change) {
            EXPECT_GT(changes, 0);
        }
    }

    // OK in the entry's dialog as it came up.
    static bool ConfirmDialogUntouched(QWidget* modal) {
        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
        if (dialog == nullptr) return false;
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        return true;
    }

    // The entry `index` picked with the keys in the dialog's row with the caption, then OK.
    static bool PickAndConfirm(QWidget* modal, const std::string& caption, int index) {
        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
        if (dialog == nullptr) return false;
        for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
            if (row->NameLabel->text().toStdString() != caption) continue;
            auto* combo = row->findChild<QComboBox*>();
            if (combo == nullptr) break;
            test::PickWithKeys(dialog, combo, index);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        }
        ADD_FAILURE() << "no row " << caption;
        return false;
    }
};

}  // namespace nemrix::test
