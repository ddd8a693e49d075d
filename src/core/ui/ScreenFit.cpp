#include "core/ui/ScreenFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace nemrix {

namespace {

// The area that holds most of the rectangle; the first when none holds any of it.
const QRect& AreaHoldingMostOf(const QRect& rect, const std::vector<QRect>& areas) {
    const QRect* best = &areas.front();
    long long most = 0;
    for (const QRect& area : areas) {
        const QRect common = area.intersected(rect);
        const long long overlap = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (overlap > most) {
            most = overlap;
            best = &area;
        }
    }
    return *best;
}

}  // namespace

QRect FitIntoScreens(const QRect& wanted, const std::vector<QRect>& available) {
    if (available.empty()) return wanted;
    const QRect* best = &AreaHoldingMostOf(wanted, available);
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

// The style's title bar and frame, standing in for a window manager's frame not known yet.
QMargins StyleFrameMargins(const QWidget& window) {
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return QMargins(border, border + style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border);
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
    return StyleFrameMargins(window);
}

}  // namespace

QRect FitFramedIntoScreens(const QRect& client, const QMargins& frame, const std::vector<QRect>& available) {
    const QRect outer = FitIntoScreens(client.marginsAdded(frame), available);
    QRect fitted = outer.marginsRemoved(frame);
    // An area smaller than the frame itself still leaves a window of some size.
    fitted.setWidth(std::max(1, fitted.width()));
    fitted.setHeight(std::max(1, fitted.height()));
    return fitted;
}

QMargins FrameRoom(const QWidget& window) {
    const QMargins own = MarginsOf(window);
    if ((window.windowFlags() & Qt::FramelessWindowHint) != 0) return own;
    const QMargins style = StyleFrameMargins(window);
    return QMargins(std::max(own.left(), style.left()), std::max(own.top(), style.top()),
                    std::max(own.right(), style.right()), std::max(own.bottom(), style.bottom()));
}

bool KeepWindowOnScreen(QWidget& window) {
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return false;
    const Qt::WindowStates state = window.windowState();
    const bool maximised = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    QRect client = maximised && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    if (!client.isValid()) return false;
    // The frame (title bar, borders) must be reachable too.
    const QRect fitted = FitFramedIntoScreens(client, maximised ? QMargins() : FrameMargins(window), areas);
    if (fitted == client) return false;
    if (maximised) {
        window.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        window.setGeometry(fitted);
        window.setWindowState(state);
    } else {
        window.setGeometry(fitted);
    }
    return true;
}

QRect PlaceFramedOver(QSize client, const QMargins& frame, const QRect& owner, const std::vector<QRect>& available) {
    QRect outer(QPoint(0, 0), client.grownBy(frame));
    outer.moveCenter(owner.center());
    const QRect centred = outer.marginsRemoved(frame);
    if (available.empty()) return centred;
    return FitFramedIntoScreens(centred, frame, {AreaHoldingMostOf(owner, available)});
}

QWidget* DialogOwner(const QWidget& dialog) {
    const auto shown = [&dialog](QWidget* w) {
        return w != nullptr && w != &dialog && w->isVisible() && !w->isMinimized() ? w : nullptr;
    };
    if (dialog.parentWidget() != nullptr) {
        if (QWidget* owner = shown(dialog.parentWidget()->window())) return owner;
    }
    return shown(QApplication::activeWindow());
}

namespace {

// A window whose layout asks for more room than the area leaves inside the frame: its lists and
// text boxes (they scroll) give way first, down to what they need to show their scroll bars;
// when that is not enough, the window takes the room as its least size and the layout squeezes
// its parts. A layout of a fixed or otherwise constrained size is left as it is.
void LetLayoutShrinkTo(QWidget& window, const QRect& area, const QMargins& frame) {
    QLayout* layout = window.layout();
    if (layout == nullptr || layout->sizeConstraint() != QLayout::SetDefaultConstraint) return;
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const auto lacking = [&] {
        layout->invalidate();
        layout->activate();
        QSize least = window.minimumSize();
        // Wrapped texts need more height at the width the window can have.
        if (layout->hasHeightForWidth())
            least.setHeight(std::max(least.height(), layout->minimumHeightForWidth(std::min(window.width(), room.width()))));
        return QSize(std::max(0, least.width() - room.width()), std::max(0, least.height() - room.height()));
    };
    QSize lack = lacking();
    if (lack.isNull()) return;
    for (QAbstractScrollArea* box : window.findChildren<QAbstractScrollArea*>()) {
        if (box->window() != &window || box->isHidden()) continue;
        const QSize need = box->minimumSizeHint();
        QSize least = box->minimumSize();
        const int giveW = std::clamp(least.width() - need.width(), 0, lack.width());
        const int giveH = std::clamp(least.height() - need.height(), 0, lack.height());
        if (giveW == 0 && giveH == 0) continue;
        least -= QSize(giveW, giveH);
        lack -= QSize(giveW, giveH);
        box->setMinimumSize(least);
    }
    if (lacking().isNull()) return;
    window.setMinimumSize(window.minimumSize().boundedTo(room));
}

// The lowest, rightmost place of size s inside the area that meets none of the rectangles kept
// clear. The candidates are the area's edges and the places just beside each rectangle.
std::optional<QRect> LowestRightmostFree(QSize s, const QRect& area, const std::vector<QRect>& clear) {
    std::vector<int> xs{area.right() + 1 - s.width(), area.left()};
    std::vector<int> ys{area.bottom() + 1 - s.height(), area.top()};
    for (const QRect& k : clear) {
        xs.push_back(k.left() - s.width());
        xs.push_back(k.right() + 1);
        ys.push_back(k.top() - s.height());
        ys.push_back(k.bottom() + 1);
    }
    std::optional<QRect> best;
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect r(x, y, s.width(), s.height());
            if (!area.contains(r)) continue;
            if (std::any_of(clear.begin(), clear.end(), [&](const QRect& k) { return k.intersects(r); })) continue;
            if (!best || x + y > best->x() + best->y() || (x + y == best->x() + best->y() && y > best->y())) best = r;
        }
    }
    return best;
}

}  // namespace

void PlaceDialogOverOwner(QWidget& dialog) {
    if ((dialog.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return;
    const QWidget* owner = DialogOwner(dialog);
    const QRect over = owner != nullptr ? owner->frameGeometry() : AreaHoldingMostOf(dialog.geometry(), areas);
    const QMargins frame = FrameRoom(dialog);
    LetLayoutShrinkTo(dialog, AreaHoldingMostOf(over, areas), frame);
    const QRect placed = PlaceFramedOver(dialog.size(), frame, over, areas);
    if (placed != dialog.geometry()) dialog.setGeometry(placed);
}

namespace {

constexpr char kWindowPlaceProperty[] = "nemrixWindowPlace";

}  // namespace

void SetWindowPlace(QWidget& window, TWindowPlace place) {
    window.setProperty(kWindowPlaceProperty, static_cast<int>(place));
}

std::optional<TWindowPlace> WindowPlaceOf(const QWidget& window) {
    const QVariant mark = window.property(kWindowPlaceProperty);
    if (!mark.isValid()) return std::nullopt;
    return mark.toInt() == static_cast<int>(TWindowPlace::ScreenCentre) ? TWindowPlace::ScreenCentre
                                                                          : TWindowPlace::OverOwner;
}

void PlaceOnOwnersScreen(QWidget& window) {
    if ((window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return;
    const QWidget* owner = DialogOwner(window);
    const QRect& area = AreaHoldingMostOf(owner != nullptr ? owner->frameGeometry() : window.geometry(), areas);
    const QMargins frame = FrameRoom(window);
    LetLayoutShrinkTo(window, area, frame);
    const QRect placed = PlaceFramedOver(window.size(), frame, area, {area});
    if (placed != window.geometry()) window.setGeometry(placed);
}

void PlaceShownWindow(QWidget& window) {
    if (WindowPlaceOf(window) == TWindowPlace::ScreenCentre) {
        PlaceOnOwnersScreen(window);
    } else {
        PlaceDialogOverOwner(window);
    }
}

bool KeepFramedOnScreen(QWidget& window) {
    if ((window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0) return false;
    const std::vector<QRect> areas = AvailableScreenAreas();
    const QRect client = window.geometry();
    if (areas.empty() || !client.isValid()) return false;
    const QMargins frame = FrameRoom(window);
    LetLayoutShrinkTo(window, AreaHoldingMostOf(client, areas), frame);
    const QRect fitted = FitFramedIntoScreens(client, frame, areas);
    if (fitted == client) return false;
    window.setGeometry(fitted);
    return true;
}

QRect OuterGeometry(const QWidget& window) { return window.geometry().marginsAdded(FrameMargins(window)); }

QRect PlaceClearOf(QSize size, const QRect& other, const QRect& area, const std::vector<QRect>& keepClear,
                   QSize smallest, const std::vector<QRect>& neverCover, QSize least) {
    if (!area.isValid()) return QRect(other.topLeft(), size);
    const int w = std::clamp(size.width(), 1, area.width());
    const int h = std::clamp(size.height(), 1, area.height());
    const auto clampX = [&](int x, int width) { return std::clamp(x, area.left(), area.right() + 1 - width); };
    const auto clampY = [&](int y, int height) { return std::clamp(y, area.top(), area.bottom() + 1 - height); };
    // Beside the other window, whole.
    if (other.isValid()) {
        if (area.right() - other.right() >= w) return QRect(other.right() + 1, clampY(other.top(), h), w, h);
        if (other.left() - area.left() >= w) return QRect(other.left() - w, clampY(other.top(), h), w, h);
        if (area.bottom() - other.bottom() >= h) return QRect(clampX(other.right() + 1 - w, w), other.bottom() + 1, w, h);
        if (other.top() - area.top() >= h) return QRect(clampX(other.right() + 1 - w, w), other.top() - h, w, h);
    }
    const auto meets = [](const std::vector<QRect>& rects, const QRect& r) {
        return std::any_of(rects.begin(), rects.end(), [&](const QRect& k) { return k.intersects(r); });
    };
    // Over it: the lowest, rightmost place that leaves every rectangle to keep clear free.
    const auto placeAt = [&](QSize s) { return LowestRightmostFree(s, area, keepClear); };
    // A place found for a window made smaller in width or height alone, the window grown to fill
    // its room: wider, then higher, as far as it still has a place (no larger than it is).
    const auto grown = [&](const QRect& found) {
        QSize s = found.size();
        const auto largestFitting = [&](int from, int to, auto sized) {
            while (from < to) {
                const int mid = from + (to - from + 1) / 2;
                if (placeAt(sized(mid))) {
                    from = mid;
                } else {
                    to = mid - 1;
                }
            }
            return from;
        };
        s.setWidth(largestFitting(s.width(), w, [&](int x) { return QSize(x, s.height()); }));
        s.setHeight(largestFitting(s.height(), h, [&](int y) { return QSize(s.width(), y); }));
        return placeAt(s).value_or(found);
    };
    const auto smaller = [](int length, int floor) { return std::max(floor, length * 9 / 10); };
    const QSize atLeast(std::min(w, std::max(1, smallest.width())), std::min(h, std::max(1, smallest.height())));
    // Made smaller step by step, in its proportions.
    for (QSize s(w, h);; s = QSize(smaller(s.width(), atLeast.width()), smaller(s.height(), atLeast.height()))) {
        if (const std::optional<QRect> placed = placeAt(s)) return *placed;
        if (s == atLeast) break;
    }
    if (neverCover.empty()) return QRect(area.right() + 1 - w, area.bottom() + 1 - h, w, h);
    // Smaller still, down to the window's own least size, in width or height alone where that is
    // enough (a low strip of room beside the controls takes a wide, low window): the largest.
    const QSize floor(std::min(atLeast.width(), std::max(1, least.width())),
                      std::min(atLeast.height(), std::max(1, least.height())));
    if (floor != atLeast) {
        std::optional<QRect> largest;
        const auto room = [](const QRect& r) { return qint64(r.width()) * r.height(); };
        for (int sw = w;; sw = smaller(sw, floor.width())) {
            for (int sh = h;; sh = smaller(sh, floor.height())) {
                if (!largest || room(QRect(0, 0, sw, sh)) > room(*largest)) {
                    if (const std::optional<QRect> placed = placeAt(QSize(sw, sh))) largest = placed;
                }
                if (sh == floor.height()) break;
            }
            if (sw == floor.width()) break;
        }
        if (largest) return grown(*largest);
    }
    // Over whatever else, but never over what must stay clear: the largest free part of the area
    // (its edges and the edges of those rectangles bound it), filled from its lower right as far
    // as the window goes, no smaller than its least size.
    std::vector<int> lefts{area.left()}, rights{area.right()}, tops{area.top()}, bottoms{area.bottom()};
    for (const QRect& k : neverCover) {
        lefts.push_back(k.right() + 1);
        rights.push_back(k.left() - 1);
        tops.push_back(k.bottom() + 1);
        bottoms.push_back(k.top() - 1);
    }
    QRect roomiest;
    for (const int l : lefts) {
        for (const int r : rights) {
            for (const int t : tops) {
                for (const int b : bottoms) {
                    const QRect candidate(QPoint(l, t), QPoint(r, b));
                    if (!candidate.isValid() || !area.contains(candidate) || meets(neverCover, candidate)) continue;
                    const qint64 room = qint64(candidate.width()) * candidate.height();
                    if (room > qint64(roomiest.width()) * roomiest.height()) roomiest = candidate;
                }
            }
        }
    }
    if (!roomiest.isValid()) return QRect(area.right() + 1 - w, area.bottom() + 1 - h, w, h);
    const int fw = std::clamp(roomiest.width(), floor.width(), w);
    const int fh = std::clamp(roomiest.height(), floor.height(), h);
    return QRect(clampX(roomiest.right() + 1 - fw, fw), clampY(roomiest.bottom() + 1 - fh, fh), fw, fh);
}

QRect PlaceLeastClearOf(QSize least, const QRect& area, const std::vector<QRect>& preferClear,
                        const std::vector<QRect>& neverCover) {
    const QSize s(std::clamp(least.width(), 1, std::max(1, area.width())),
                  std::clamp(least.height(), 1, std::max(1, area.height())));
    const auto placeAt = [&](const std::vector<QRect>& clear) { return LowestRightmostFree(s, area, clear); };
    // Each in its turn stays free where a place is left with it and with those kept before it.
    std::vector<QRect> clear = neverCover;
    std::optional<QRect> placed = placeAt(clear);
    if (!placed) return QRect(area.right() + 1 - s.width(), area.bottom() + 1 - s.height(), s.width(), s.height());
    for (const QRect& r : preferClear) {
        clear.push_back(r);
        if (const std::optional<QRect> with = placeAt(clear)) {
            placed = with;
        } else {
            clear.pop_back();
        }
    }
    return *placed;
}

void PlaceWindowClearOf(QWidget& window, const QWidget& other, const std::vector<QRect>& keepClear,
                        const std::vector<QRect>& neverCover, const std::optional<std::vector<QRect>>& leastPreferClear,
                        const QRect& board) {
    const std::vector<QRect> areas = AvailableScreenAreas();
    if (areas.empty()) return;
    if ((window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
    QRect otherFrame = other.frameGeometry();
    // The screen that holds most of the other window.
    const QRect* area = &AreaHoldingMostOf(otherFrame, areas);
    // A maximised window fills its screen's area, also before the window manager has made it so
    // (the program's first windows are placed before they are shown).
    if ((other.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) otherFrame = *area;
    const QMargins margins = FrameMargins(window);
    const QSize outer = window.geometry().size().grownBy(margins);
    // Smaller than this a panel window shows too little of itself to be worth it; only where
    // nothing else fits does it go down to what its tools allow.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize()).grownBy(margins);
    const QSize smallest = QSize(320, 240).grownBy(margins).expandedTo(least);
    QRect placed = PlaceClearOf(outer, otherFrame, *area, keepClear, smallest, neverCover, least);
    // At the least size worth having, or its own size where that is smaller.
    const auto useful = [&](const QRect& r) {
        const QSize worth = smallest.boundedTo(outer);
        return r.width() >= worth.width() && r.height() >= worth.height();
    };
    // Over the other window, on a board that it would mostly cover at the least size worth having.
    const bool crowded = placed.intersects(otherFrame) &&
                         qint64(smallest.width()) * smallest.height() * 2 > qint64(board.width()) * board.height();
    if (leastPreferClear && (!useful(placed) || crowded)) {
        // No room of a useful size: the window at its least size, its rows wrapped at that width.
        QSize leastInside = window.minimumSizeHint().expandedTo(window.minimumSize());
        if (const QLayout* layout = window.layout(); layout != nullptr && layout->hasHeightForWidth()) {
            leastInside.setHeight(std::max(leastInside.height(), layout->minimumHeightForWidth(leastInside.width())));
        }
        // Its title bar counted also before the window manager has framed it.
        const QMargins room = FrameRoom(window);
        window.setGeometry(PlaceLeastClearOf(leastInside.grownBy(room), *area, *leastPreferClear, neverCover)
                               .marginsRemoved(room));
        return;
    }
    window.setGeometry(placed.marginsRemoved(margins));
}

}  // namespace nemrix
