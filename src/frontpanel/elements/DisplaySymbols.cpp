#include "frontpanel/elements/DisplaySymbols.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/Iobt.h"

namespace nemrix {

TSymbolCentre SymbolCentre(const TIOBauteil& component) {
    const TRect& r = component.BodyRect;
    return {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2 - 14};
}

QColor SymbolPenColor(const TIOBauteil& component) {
    return component.Selected ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

void DrawArcBetween(QPainter* canvas, const QRect& box, QPoint from, QPoint to) {
    const QPointF c = QRectF(box).center();
    auto degrees = [&](QPoint p) {
        // Qt counts angles counter-clockwise with y upward.
        return std::atan2(c.y() - p.y(), p.x() - c.x()) * 180 / std::numbers::pi;
    };
    const double start = degrees(from);
    double span = degrees(to) - start;
    if (span < 0) span += 360;
    canvas->drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

}  // namespace nemrix
