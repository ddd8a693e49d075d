#include "core/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace nemrix {

QRect FitIntoScreens(const QRect& wanted, const std::vector<QRect>& available) {
    if (available.empty()) return wanted;
    const QRect* best = &available.front();
    long long bestArea = 0;
    for (const QRect& area : available) {
        const QRect common = area.intersected(wanted);
        const long long overlap = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (overlap > bestArea) {
            bestArea = overlap;
            best = &area;
        }
    }
    QRect fitted(wanted.topLeft(), QSize(std::clamp(wanted.width(), 1, best->width()),
                                         std::clamp(wanted.height(), 1, best->height())));
    fitted.moveLeft(std::clamp(fitted.left(), best->left(), best->right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), best->top(), best->bottom() + 1 - fitted.height()));
    return fitted;
}

std::vector<QRect> AvailableScreenAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
    return areas;
}

bool KeepWindowOnScreen(QWidget& window) {
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return false;
    const Qt::WindowStates state = window.windowState();
    const bool maximised = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    QRect client = maximised && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    if (!client.isValid()) return false;
    // The frame (title bar, borders) must be reachable too: its margins as the window has them now.
    const QRect frame = window.frameGeometry();
    const QRect now = window.geometry();
    const int left = maximised ? 0 : std::max(0, now.left() - frame.left());
    const int top = maximised ? 0 : std::max(0, now.top() - frame.top());
    const int right = maximised ? 0 : std::max(0, frame.right() - now.right());
    const int bottom = maximised ? 0 : std::max(0, frame.bottom() - now.bottom());
    const QRect outer = client.adjusted(-left, -top, right, bottom);
    const QRect fittedOuter = FitIntoScreens(outer, areas);
    if (fittedOuter == outer) return false;
    const QRect fitted = fittedOuter.adjusted(left, top, -right, -bottom);
    if (maximised) {
        window.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        window.setGeometry(fitted);
        window.setWindowState(state);
    } else {
        window.setGeometry(fitted);
    }
    return true;
}

}  // namespace nemrix
