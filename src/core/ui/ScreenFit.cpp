#include "core/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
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

namespace {

QMargins MarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(std::max(0, client.left() - frame.left()), std::max(0, client.top() - frame.top()),
                    std::max(0, frame.right() - client.right()), std::max(0, frame.bottom() - client.bottom()));
}

// The window's frame margins. A decorated window owned by another that has no frame yet (not
// shown, or just given new window flags) counts with its owner's frame, as the window manager
// frames it alike once it is shown; when the owner has none yet either (the program's first
// windows are being placed), the style's title bar and frame stand in for the window manager's.
QMargins FrameMargins(const QWidget& window) {
    const QMargins own = MarginsOf(window);
    const QWidget* owner = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
    if (!own.isNull() || owner == nullptr || (window.windowFlags() & Qt::FramelessWindowHint) != 0) return own;
    const QMargins owners = MarginsOf(*owner);
    if (!owners.isNull()) return owners;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return QMargins(border, border + style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border);
}

}  // namespace

bool KeepWindowOnScreen(QWidget& window) {
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return false;
    const Qt::WindowStates state = window.windowState();
    const bool maximised = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    QRect client = maximised && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    if (!client.isValid()) return false;
    // The frame (title bar, borders) must be reachable too.
    const QMargins margins = maximised ? QMargins() : FrameMargins(window);
    const int left = margins.left(), top = margins.top(), right = margins.right(), bottom = margins.bottom();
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
