#pragma once
// One notch of the mouse wheel over a point of a widget, delivered as the window system delivers
// it: to the widget's window, which hands it to the widget under the pointer (the focus it gives by
// the widgets' focus policies, the application's event filters, the parents while the event is
// left unhandled). A wheel event sent straight to a widget is not the mouse's: Qt neither gives the
// focus by it nor passes it on to the parents.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace nemrix::test {

// delta: 120 one notch up (away from the user), -120 one notch down; `buttons`: the mouse buttons
// held while the wheel turns. False when the widget's window has no window of the platform (not
// shown).
inline bool WheelAt(QWidget* widget, QPoint at, int delta, Qt::MouseButtons buttons = Qt::NoButton) {
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) return false;
    const QPoint inWindow = widget->mapTo(window, at);
    QWheelEvent wheel(QPointF(inWindow), QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, delta),
                      buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(handle, &wheel);
    return true;
}

// The widget's middle.
inline bool WheelOver(QWidget* widget, int delta, Qt::MouseButtons buttons = Qt::NoButton) {
    return WheelAt(widget, widget->rect().center(), delta, buttons);
}

}  // namespace nemrix::test
