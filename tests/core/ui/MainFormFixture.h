#pragma once
// A fixture for tests of the whole main window and of the program end to end: it starts the
// program's windows in a program folder of its own, with the board test classes registered, the
// window shown and active, closes any modal box the test does not answer (failing the test with
// its text), and puts back every program-wide service and setting the window changes. Components
// come onto the board as the palette brings them, and the run starts and stops by its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/palette/Bibo.h"
#include "core/board/BoardTestSupport.h"
#include "core/editor/BoardRender.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/run/RunControl.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "core/run/RunServices.h"
#include "core/files/Startup.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/HardwareOverview.h"
#include "core/ui/Main.h"
#include "core/ui/MainWindowTestState.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/FP_Designer.h"  // before Frontpl.h, whose inline members use it
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitStartup.h"

namespace nemrix::test {

// The keys of the user who makes the window active, tabs to the drop-down and picks the entry
// `index` (Home, then Down).
inline void PickWithKeys(QWidget* window, QComboBox* combo, int index) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(SpinUntil([&] { return window->isActiveWindow(); }, 30000));
    for (int i = 0; i < 200 && QApplication::focusWidget() != combo; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// The item of the open menu that has a menu of its own clicked, and that menu waited for until it
// is the open one, shown on the screen.
inline void OpenSubmenu(QMenu& menu, QAction* item) {
    ASSERT_NE(item->menu(), nullptr);
    ClickMenuItem(menu, item);
    ASSERT_TRUE(WaitForShownPopup(item->menu()));
}

// The command `item` chosen from the window's menu bar as the user does: the title of its menu
// clicked, then the item in the menu that drops.
inline void ChooseFromMenuBar(QMenuBar& bar, QAction* item) {
    ASSERT_NE(item, nullptr);
    QMenu* holder = nullptr;
    for (QAction* title : bar.actions()) {
        if (title->menu() != nullptr && title->menu()->actions().contains(item)) holder = title->menu();
    }
    ASSERT_NE(holder, nullptr) << item->objectName().toStdString();
    bool chosen = false;
    ASSERT_TRUE(WhileMenuOpen([&] { QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                                                      bar.actionGeometry(holder->menuAction()).center()); },
                              [&](QMenu& menu) {
                                  ASSERT_EQ(&menu, holder);
                                  ClickMenuItem(menu, item);
                                  chosen = true;
                              }));
    ASSERT_TRUE(chosen) << item->objectName().toStdString();
}

// The palette's group menu dropped by a click on the arrow of the window's group selector;
// `whileOpen` gets it while it is up. Returns whether it came up and closed again.
inline bool WhilePaletteMenuIsUp(QWidget& window, const std::function<void(QMenu&)>& whileOpen) {
    auto* selector = window.findChild<QWidget*>(QStringLiteral("BiboButton"));
    if (selector == nullptr) return false;
    return WhileMenuOpen(
        [&] {
            QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier, QPoint(selector->width() - 6, selector->height() / 2));
        },
        whileOpen);
}

// The item named `name` of the palette's group menu, chosen by a click.
inline bool ChooseInPaletteMenu(QWidget& window, const char* name) {
    bool chosen = false;
    const bool closed = WhilePaletteMenuIsUp(window, [&](QMenu& menu) {
        for (QAction* item : menu.actions()) {
            if (item->objectName() == QLatin1String(name)) {
                ClickMenuItem(menu, item);
                chosen = true;
                return;
            }
        }
    });
    return closed && chosen;
}

// A point of the window where it shows the widget (the widget or one of its children is seen
// there; an element of a page being edited lets the mouse through to the page but is seen).
inline std::optional<QPoint> PlaceShowing(QWidget& window, QWidget& widget) {
    for (int y = 2; y < widget.height(); y += 3) {
        for (int x = 2; x < widget.width(); x += 3) {
            const QPoint at = widget.mapTo(&window, QPoint(x, y));
            QWidget* under = DrawnWidgetAt(window, at);
            if (under == &widget || widget.isAncestorOf(under)) return at;
        }
    }
    return std::nullopt;
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        state_.Save();
        watchdog_.setInterval(100);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (handler && handler(modal)) return;
                ADD_FAILURE() << "modal window: " << ModalText(modal).toStdString();
                modal->close();
            }
        });
        watchdog_.start();
    }
    void TearDown() override {
        form.reset();
        state_.Restore();
        SetHardwareRunHooks({});
        SetHardwareOverviewDialog({});
    }

    // The title and the texts of a modal window, joined by " | ".
    static QString ModalText(QWidget* modal) {
        QString text = modal->windowTitle();
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) text += " | " + label->text();
        }
        return text;
    }

    void Start(std::vector<std::string> parameters = {}) {
        TForm1::TOptions options;
        options.ExecutablePath = program.path() + QStringLiteral("/") + QLatin1String(kProductExecutableName);
        options.Parameters = std::move(parameters);
        options.ShowSplash = false;
        // A started program places its first new element at the cascade's start; earlier tests
        // of the executable moved this program-wide point on.
        DefaultPositionCascade() = QPoint(0, 0);
        form = CreateMainForms(std::move(options));
        RegisterBoardTestClasses();
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }, 30000));
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    }

    // A component as the palette brings it: its one-object block pasted onto the shown board at
    // (x, y), where the front-panel coupling gives it its element.
    template <class T>
    T* Paste(int x, int y) {
        return PasteFromPalette<T>(Board(), x, y);
    }

    // The run started (F9) and stopped (Esc) through the window's shortcuts, as the user does.
    void StartRunByKey() {
        auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
        ASSERT_NE(f9, nullptr);
        Q_EMIT f9->activated();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 30000));
    }
    void StopRunByKey() {
        auto* esc = form->findChild<QShortcut*>(QStringLiteral("Esc"));
        ASSERT_NE(esc, nullptr);
        Q_EMIT esc->activated();
        EXPECT_FALSE(form->Run().Running());
    }

    // The window shown, in front and active, as after a click into it.
    static void Activate(QWidget& window) {
        window.show();
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(SpinUntil([&] { return window.isActiveWindow(); }, 30000));
    }

    TPlatine& Board() { return *form->ShownBoard(); }
    TFrontplatte* Panel() { return form->findChild<TFrontplatte*>(); }
    std::string Folder(const QTemporaryDir& dir) const { return ToCp1252(dir.path()) + "/"; }

    void Key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(form.get(), &press);
    }
    void Release(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(form.get(), &release);
    }

    // Answers the modal windows the test expects; anything else fails the test.
    std::function<bool(QWidget*)> handler;
    QTemporaryDir program;
    std::unique_ptr<TForm1> form;

private:
    QTimer watchdog_;
    TMainWindowTestState state_;
};

}  // namespace nemrix::test
