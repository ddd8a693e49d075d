// The front-panel window keeps itself in front of the main window (it comes back in front when a
// menu of the main window closes, at once and again a moment later), but never in front of a
// dialog: a menu command's dialog opens as its menu closes and must stay on top.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "core/ui/MainFormFixture.h"

namespace nemrix {
namespace {

// Counts the times a window is raised.
class RaiseCount : public QObject {
public:
    explicit RaiseCount(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) ++count;
        return false;
    }
};

class DialogsInFront : public test::MainFormTest {};

TEST_F(DialogsInFront, TheFrontPanelComesBackInFrontOfTheMainWindowButNotOfAMenuCommandsDialog) {
    Start();
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->show();
    ASSERT_TRUE(test::SpinUntil([&] { return panel->isVisible(); }, 30000));
    auto* raiseAgain = panel->findChild<QTimer*>(QStringLiteral("RaiseAgain"));
    ASSERT_NE(raiseAgain, nullptr);
    const auto menuClosed = [&] {
        QMenu menu(form.get());
        menu.addAction(QStringLiteral("command"));
        menu.popup(form->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(test::SpinUntil([&] { return menu.isVisible(); }, 30000));
        menu.hide();
    };
    {
        // No dialog: the panel is in front again at once and once more a moment later.
        RaiseCount raised(panel);
        menuClosed();
        EXPECT_GE(raised.count, 1);
        const int atOnce = raised.count;
        ASSERT_TRUE(test::SpinUntil([&] { return !raiseAgain->isActive(); }, 30000));
        EXPECT_GT(raised.count, atOnce);
    }
    // The command's dialog opens as the menu closes; while it is open the panel stays behind it.
    menuClosed();
    QDialog dialog(form.get());
    handler = [&dialog](QWidget* modal) { return modal == &dialog; };
    int raisedWhileOpen = -1;
    QTimer::singleShot(0, &dialog, [&] {
        RaiseCount raised(panel);
        test::SpinUntil([&] { return !raiseAgain->isActive(); }, 30000);
        raisedWhileOpen = raised.count;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(raisedWhileOpen, 0);
}

}  // namespace
}  // namespace nemrix
