// The front-panel window beside the main window: the program's commands answer their keys there
// as in the main window (stopped; during a run its Ctrl keys are its hotkeys'), its tools take no
// keyboard focus, and "Frontplatte > Anzeigen" brings it back however it went out of sight.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "components/digital/Bt_And.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"

namespace nemrix {
namespace {

using test::SpinUntil;

class PanelWindowCommands : public test::MainFormTest {
protected:
    // The panel window shown and active, as after a click into it.
    void ActivatePanel(TFrontplatte& panel) {
        panel.show();
        panel.raise();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(SpinUntil([&] { return panel.isActiveWindow(); }, 30000));
    }
    // The modal windows that came up, by title; each is closed at once.
    std::vector<QString> modals;
    void RecordModals() {
        handler = [this](QWidget* modal) {
            modals.push_back(modal->windowTitle());
            modal->close();
            return true;
        };
    }
    // Types the key into the widget that has the keys (the window itself when none has).
    static void Type(QWidget& window, int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == &window
                              ? QApplication::focusWidget()
                              : &window;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
};

TEST_F(PanelWindowCommands, TheProgramsKeysAnswerInThePanelWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    RecordModals();
    // A run, and with the panel active its Ctrl keys are the panel's: no command of the program.
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    Type(*panel, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(modals.empty());
    Type(*panel, Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
    // Stopped: Ctrl+S, Ctrl+B and Ctrl+L typed in the panel ask for their files.
    const struct {
        int key;
        const char* command;
    } keys[] = {{Qt::Key_S, "Speichern1"}, {Qt::Key_B, "Beispiele1"}, {Qt::Key_L, "ffnen2"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.command);
        ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
        modals.clear();
        Type(*panel, k.key, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return !modals.empty(); }, 30000));
        EXPECT_EQ(modals.size(), 1u);
    }
    // The edit commands stay the main window's: Ctrl+Del in the panel tidies nothing up there.
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    QAction* tidy = form->findChild<QAction*>(QStringLiteral("Aufrumen1"));
    ASSERT_NE(tidy, nullptr);
    bool tidied = false;
    QObject::connect(tidy, &QAction::triggered, [&] { tidied = true; });
    Type(*panel, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(tidied);
}

// Right after the start, before any menu has opened, the front-panel commands answer their keys
// typed into the main window: Ctrl+F opens the panel's set-up (closed with its own cancel
// button) and Ctrl+O adds a panel.
TEST_F(PanelWindowCommands, TheFrontPanelCommandsAnswerTheirKeysRightAfterTheStart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    int setups = 0;
    handler = [&](QWidget* modal) {
        if (modal->objectName() != QLatin1String("Default_Dlg")) return false;
        auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
        if (cancel == nullptr) return false;
        ++setups;
        QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    };
    Type(*form, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return setups == 1 && QApplication::activeModalWidget() == nullptr; }, 30000));
    EXPECT_EQ(setups, 1);
    ASSERT_EQ(panel->TabControl1->count(), 1);
    Type(*form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(panel->TabControl1->count(), 2);
    handler = nullptr;
}

TEST_F(PanelWindowCommands, AClickOnAPanelToolLeavesTheKeysWhereTheyWere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    RecordModals();
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    QToolButton* print = panel->Button("PrintBtn");
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isVisible());
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !modals.empty(); }, 30000));  // the print preview
    EXPECT_NE(QApplication::focusWidget(), print);
    // A space and a Return typed afterwards print nothing.
    modals.clear();
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    Type(*panel, Qt::Key_Space, Qt::NoModifier);
    Type(*panel, Qt::Key_Return, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_TRUE(modals.empty());
}

// A new project asked for in the panel window (Ctrl+N there), from a project changed or not, is
// edited in the main window, which takes the keys; the panel stays on the screen as it was (no
// new frame, which a window manager may take for a new window to focus, or leave unmapped).
TEST_F(PanelWindowCommands, ANewProjectAskedForInThePanelIsEditedInTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    int asked = 0;
    handler = [&](QWidget* modal) {
        auto* question = qobject_cast<QMessageBox*>(modal);
        if (question == nullptr || question->button(QMessageBox::No) == nullptr) return false;
        ++asked;
        question->button(QMessageBox::No)->click();  // "Nein": not saved
        return true;
    };
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed, not saved" : "unchanged");
        if (changed) {
            ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
        }
        asked = 0;
        ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
        test::EventCounter hides(panel, QEvent::Hide);
        Type(*panel, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return asked == (changed ? 1 : 0) && Board().Objects.empty(); }, 30000));
        EXPECT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
        EXPECT_EQ(hides.count, 0);
        EXPECT_TRUE(panel->isVisible());
    }
    handler = nullptr;
}

// "Frontplatte > Anzeigen" brings the window back however it went out of sight: hidden,
// minimised, moved off the screen.
TEST_F(PanelWindowCommands, AnzeigenBringsThePanelBackHoweverItWent) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    QAction* show = form->findChild<QAction*>(QStringLiteral("FPAnzeigen"));
    ASSERT_NE(show, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* how;
        std::function<void()> away;
    } ways[] = {
        {"hidden", [&] { panel->hide(); }},
        {"minimised", [&] { panel->showMinimized(); }},
        {"off the screen", [&] { panel->move(screen.right() + 2000, screen.bottom() + 2000); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        panel->showNormal();
        QApplication::processEvents();
        w.away();
        QApplication::processEvents();
        test::ChooseFromMenuBar(*form->menuBar(), show);
        EXPECT_TRUE(SpinUntil([&] { return panel->isVisible() && !panel->isMinimized(); }, 30000));
        EXPECT_TRUE(screen.intersects(panel->geometry()));
    }
}

// Without "Grösse einstellbar" the running panel cannot be sized: for the run its least and
// greatest size are its size, which the window system hands the window manager as the window's
// size hints; the run's end frees it. With the option on, the panel stays sizeable in the run.
TEST_F(PanelWindowCommands, APanelThatIsNotSizeableKeepsItsSizeDuringTheRun) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    for (const bool sizeable : {false, true, false}) {
        SCOPED_TRACE(sizeable ? "sizeable" : "not sizeable");
        // The option set in the panel's settings dialog and confirmed with OK.
        bool set = false;
        handler = [&](QWidget* modal) {
            for (QLabel* caption : modal->findChildren<QLabel*>(QStringLiteral("NameLabel"))) {
                if (caption->text() != QString::fromUtf8("Gr\u00f6sse einstellbar")) continue;
                auto* box = caption->parentWidget()->parentWidget()->findChild<QCheckBox*>();  // in its row
                if (box == nullptr) continue;
                // A click on its square (at the box's left end).
                const QPoint square(box->height() / 2, box->height() / 2);
                if (box->isChecked() != sizeable) QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, square);
                set = box->isChecked() == sizeable;
            }
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
            if (ok == nullptr) return false;
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
        QTest::mouseClick(panel->Button("DlgBtn"), Qt::LeftButton);
        ASSERT_TRUE(set);
        ASSERT_EQ(panel->Options.Skalierbar, sizeable);
        handler = nullptr;
        const QSize least = panel->minimumSize();
        const QSize most = panel->maximumSize();
        ASSERT_NE(least, most);

        ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
        Type(*panel, Qt::Key_F9, Qt::NoModifier);
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 30000));
        QWindow* native = panel->windowHandle();
        ASSERT_NE(native, nullptr);
        if (sizeable) {
            EXPECT_EQ(native->minimumSize(), least);
            EXPECT_EQ(native->maximumSize(), most);
        } else {
            EXPECT_EQ(native->minimumSize(), panel->size());
            EXPECT_EQ(native->maximumSize(), panel->size());
        }

        ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
        Type(*panel, Qt::Key_Escape, Qt::NoModifier);
        ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
        EXPECT_EQ(panel->minimumSize(), least);
        EXPECT_EQ(panel->maximumSize(), most);
        EXPECT_EQ(native->minimumSize(), least);
        EXPECT_EQ(native->maximumSize(), most);
    }
}

// "Vollbild" on: the running panel shows its page in the screen's size (less two pixels of
// height) whatever road led into the run: F9 typed in the editor, the panel's settings confirmed
// untouched with OK during the run, the packaged program. Back in the editor the page fills the
// window again.
TEST_F(PanelWindowCommands, TheFullScreenPageIsTheSameOnEveryRoadIntoTheRun) {
    test::ScopedLanguage german(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrontplatte* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Paste<TBTAnd>(1000, 1000), nullptr);
    // The settings dialog confirmed with OK, "Vollbild" set first when asked.
    const auto confirmSettings = [&](bool setFullScreen, bool& confirmed) {
        handler = [setFullScreen, done = &confirmed](QWidget* modal) {
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
            if (ok == nullptr) return false;
            if (*done || !modal->isVisible()) return true;
            for (QLabel* caption : modal->findChildren<QLabel*>(QStringLiteral("NameLabel"))) {
                if (!setFullScreen || caption->text() != QStringLiteral("Vollbild")) continue;
                auto* box = caption->parentWidget()->parentWidget()->findChild<QCheckBox*>();  // in its row
                if (box != nullptr && !box->isChecked())
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
            }
            *done = true;
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        };
    };
    bool confirmed = false;
    confirmSettings(true, confirmed);
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    QTest::mouseClick(panel->Button("DlgBtn"), Qt::LeftButton);
    ASSERT_TRUE(confirmed);
    ASSERT_TRUE(panel->Options.FullScreen);
    handler = nullptr;

    const QRect screen = panel->screen()->geometry();
    const QSize fullScreen(screen.width(), screen.height() - 2);
    const auto pageSize = [](TFrontplatte& window) { return window.RootPage()->size(); };

    // F9 typed in the editor.
    ASSERT_NO_FATAL_FAILURE(Activate(*form));
    Type(*form, Qt::Key_F9, Qt::NoModifier);
    ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 30000));
    EXPECT_EQ(pageSize(*panel), fullScreen) << "F9 from the editor";

    // F7 in the running panel, its settings confirmed untouched.
    confirmed = false;
    confirmSettings(false, confirmed);
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    Type(*panel, Qt::Key_F7, Qt::NoModifier);
    ASSERT_TRUE(SpinUntil([&] { return confirmed && QApplication::activeModalWidget() == nullptr; }, 30000));
    handler = nullptr;
    EXPECT_EQ(pageSize(*panel), fullScreen) << "F7 and OK in the run";

    // Stopped: the page fills the window again.
    ASSERT_NO_FATAL_FAILURE(ActivatePanel(*panel));
    Type(*panel, Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running(); }, 30000));
    auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(SpinUntil([&] { return pageSize(*panel) == scroll->viewport()->size(); }, 30000))
        << "page " << pageSize(*panel).width() << "x" << pageSize(*panel).height();

    // The packaged program.
    QTemporaryDir package;
    form->Projects().SetPackagedMode(true);
    ASSERT_TRUE(form->Projects().SavePackagedProject(Folder(package)).Ok);
    form->Projects().SetPackagedMode(false);
    form.reset();
    TForm1::TOptions options;
    options.ExecutablePath = package.path() + QStringLiteral("/vollbild");
    options.ShowSplash = false;
    form = CreateMainForms(std::move(options));
    ASSERT_TRUE(form->RuntimeMode());
    form->show();
    ASSERT_TRUE(SpinUntil([&] { return form->Run().Running() && Panel() != nullptr && Panel()->isVisible(); }, 30000));
    EXPECT_EQ(pageSize(*Panel()), fullScreen) << "the packaged program";
}

}  // namespace
}  // namespace nemrix
