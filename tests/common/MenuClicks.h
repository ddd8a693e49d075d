#pragma once
// Menus as the user works them: a menu dropped by a click or a key, looked at while it is up and
// its items clicked where they are shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/TestSupport.h"

namespace nemrix::test {

// Makes the user's action `open` (a click, a key) and, once the menu it drops is up, hands that
// menu to `whileOpen`, which may choose an item there; what is still open then is closed. A menu
// run by exec() inside the action's handler is served from within its own event loop. Returns
// whether a menu came up and all menus are closed again.
inline bool WhileMenuIsUp(const std::function<void()>& open, const std::function<void(QMenu&)>& whileOpen) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || seen) return;
        seen = true;
        poll.stop();
        whileOpen(*menu);
        while (QWidget* up = QApplication::activePopupWidget()) up->close();
    });
    poll.start();
    open();
    return SpinUntil([&] { return seen && QApplication::activePopupWidget() == nullptr; }, 30000);
}

// A click on the item of a menu that is up, where the user sees it; an item with a menu of its
// own opens that one and the click waits until it is up.
inline void ClickMenuItem(QMenu& menu, QAction* item) {
    ASSERT_TRUE(menu.actions().contains(item)) << item->objectName().toStdString();
    const QPoint at = menu.actionGeometry(item).center();
    QTest::mouseMove(&menu, at);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
    if (item->menu() != nullptr) {
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activePopupWidget() == item->menu(); }, 30000));
    }
}

}  // namespace nemrix::test
