/*
 * Reads the pointer position through Qt and moves it, except on offscreen, minimal and platforms
 * whose name begins with wayland.
 */
#include "platform/Pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace nemrix::platform {

QPoint PointerPos() { return QCursor::pos(); }

void SetPointerPos(QPoint screenPos) {
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal") || name.startsWith(QLatin1String("wayland"))) {
        return;
    }
    QCursor::setPos(screenPos);
}

}  // namespace nemrix::platform
