#pragma once
// Menus opened and their items chosen the way the user does it: a right click through the window,
// a click on the item where the open menu shows it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "common/TestSupport.h"

namespace nemrix::test {

// The popup in front (a menu, a drop-down's list) once the window system shows it on the screen,
// as the user sees it before acting on it; null before. What the window system does when it shows
// a popup (the offscreen platform gives it the activation, which Qt ignores while a popup is up)
// is done then: done after the popup closed, it would take the activation from the window under it.
inline QWidget* ShownPopup() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr || !popup->isVisible()) return nullptr;
    const QWindow* handle = popup->windowHandle();
    return handle != nullptr && handle->isExposed() ? popup : nullptr;
}

// Waits until `popup` is the popup in front and shown on the screen.
inline bool WaitForShownPopup(const QWidget* popup) {
    return SpinUntil([&] { return popup != nullptr && ShownPopup() == popup; });
}

// Makes the user's action `open`, which opens a menu: once the menu is shown, `whileOpen` gets it
// (and may choose an item); what is still open then is closed. False when no menu opened. A menu
// that runs its own event loop (exec) inside the action is served as well as one that only pops up.
inline bool WhileMenuOpen(const std::function<void()>& open, const std::function<void(QMenu&)>& whileOpen) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(ShownPopup());
        if (menu == nullptr || seen) return;
        seen = true;
        whileOpen(*menu);
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    poll.start();
    open();
    return SpinUntil([&] { return seen && QApplication::activePopupWidget() == nullptr; });
}

// A right click at the point of the widget, through its shown window as the user makes it, and
// the menu it opens (on the press or on the release) served as WhileMenuOpen serves it.
inline bool RightClickMenu(QWidget* widget, QPoint at, const std::function<void(QMenu&)>& whileOpen) {
    QWidget* window = widget->window();
    if (!SpinUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); })) {
        return false;
    }
    QWindow* handle = window->windowHandle();
    const QPoint inWindow = widget->mapTo(window, at);
    bool released = false;
    bool served = false;
    const bool opened = WhileMenuOpen(
        [&] {
            QTest::mousePress(handle, Qt::RightButton, Qt::NoModifier, inWindow);
            // A menu that opens on the press is up (or was served) now; one that opens on the
            // release opens with it.
            if (!served && QApplication::activePopupWidget() == nullptr) {
                released = true;
                QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, inWindow);
            }
        },
        [&](QMenu& menu) {
            served = true;
            whileOpen(menu);
        });
    if (!released) QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, inWindow);
    return opened && served;
}

// The item of the open menu clicked where the menu shows it (an item with a menu of its own opens
// that menu, which is then the open one).
inline void ClickMenuItem(QMenu& menu, QAction* item) {
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(item).center());
}

// A right click at the point of the widget and a click on the first enabled item of the menu it
// opens whose text begins with `start`; false when no such item came up.
inline bool ChooseFromContextMenuAt(QWidget* widget, QPoint at, const QString& start) {
    bool chosen = false;
    const bool opened = RightClickMenu(widget, at, [&](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (!chosen && action->isEnabled() && action->text().startsWith(start)) {
                ClickMenuItem(menu, action);
                chosen = true;
            }
        }
    });
    return opened && chosen;
}

// A right click on the middle of the widget and a click on the item of the menu it opens.
inline bool ChooseFromContextMenu(QWidget* widget, QAction* item) {
    bool chosen = false;
    const bool opened = RightClickMenu(widget, widget->rect().center(), [&](QMenu& menu) {
        if (!menu.actions().contains(item)) return;
        ClickMenuItem(menu, item);
        chosen = true;
    });
    return opened && chosen;
}

}  // namespace nemrix::test
