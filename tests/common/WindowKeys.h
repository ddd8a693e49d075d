#pragma once
// Keys typed into a window the way the user types them: the window made the active one first,
// each key sent to the widget of that window that has the keys, through Qt's delivery (shortcuts,
// the application's event filters, the parent chain).
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "common/TestSupport.h"

namespace nemrix::test {

// The shown window made the active one, as the user's click on its title makes it; false when it
// does not become active.
inline bool MakeActive(QWidget* window) {
    if (!SpinUntil([&] { return window->isVisible(); })) return false;
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    return SpinUntil([&] { return window->isActiveWindow(); });
}

// The widget of the window that has the keys (the window itself when none of its own has).
inline QWidget* KeysOf(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == window ? focus : window;
}

// A key typed (pressed and released) into the window.
inline void TypeInto(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(KeysOf(window), key, modifiers);
}

// One key event into the window as the keyboard sends it: a press (marked as the keyboard's repeat
// of a key held down, or not) or a release, with the modifier keys held at that moment.
inline void KeyEventInto(QWidget* window, bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                         bool repeat = false) {
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii != 0 ? QString(QLatin1Char(ascii)) : QString();
    QTest::simulateEvent(KeysOf(window), press, key, modifiers, text, repeat);
}

}  // namespace nemrix::test
