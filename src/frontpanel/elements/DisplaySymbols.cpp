/*
 * Paints board symbols with QPainter, placed by the component's body rectangle. The adjustor
 * symbol is centred on the body itself, while the slide stack uses SymbolCentre, which lies 14
 * higher. Both save the painter's state and restore it at the end, so the caller keeps its pen,
 * brush and font. The arc helper sets no state and draws with the caller's pen.
 */
#include "frontpanel/elements/DisplaySymbols.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "platform/Fonts.h"

namespace nemrix {

TSymbolCentre SymbolCentre(const TIOBauteil& component) {
    const TRect& r = component.BodyRect;
    return {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2 - 14};
}

void DrawArcBetween(QPainter* canvas, const QRect& box, QPoint from, QPoint to) {
    const QPointF c = QRectF(box).center();
    auto degrees = [&](QPoint p) {
        // Qt counts angles counter-clockwise with y upward.
        return std::atan2(c.y() - p.y(), p.x() - c.x()) * 180 / std::numbers::pi;
    };
    const double start = degrees(from);
    double span = degrees(to) - start;
    // A negative span would run clockwise, so it wraps: from 90 to 0 degrees gives -90, drawn as
    // 270. Coinciding rays stay at 0.
    if (span < 0) span += 360;
    canvas->drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

void PaintAdjustorSymbol(QPainter* canvas, const TIOBauteil& component, const TAdjustorSymbol& symbol) {
    const TRect& body = component.BodyRect;
    const QPoint centre(body.Left + body.Width() / 2, body.Top + body.Height() / 2);
    const QColor pen = SymbolColor(component);
    canvas->save();
    canvas->setPen(QPen(pen, symbol.boxPen));
    canvas->setBrush(Qt::white);
    canvas->drawRect(symbol.box.translated(centre));
    canvas->setPen(QPen(pen, symbol.linePen));
    canvas->setBrush(Qt::NoBrush);
    // Drawn after the box, whose white fill would otherwise cover them.
    for (const QLine& line : symbol.lines) canvas->drawLine(line.translated(centre));
    if (symbol.captionY != 0) {
        canvas->setFont(platform::MakeFont(QStringLiteral("ARIAL"), 25));
        canvas->setPen(QColor(0x80, 0x80, 0x80));
        // drawText takes a baseline, so the ascent is added to the caption's top.
        canvas->drawText(centre.x() - 45, centre.y() + symbol.captionY + QFontMetrics(canvas->font()).ascent(),
                         QStringLiteral("h00...hFF"));
    }
    canvas->restore();
}

void PaintSlideStack(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const TSymbolCentre c = SymbolCentre(component);
    canvas->save();
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    canvas->setBrush(Qt::white);
    const auto slide = [&](int left, int top, int right, int bottom) {
        canvas->drawRect(QRect(left, top, right - left, bottom - top));
    };
    // Each slide lies 8 further left and 7 lower, its white fill hiding part of the one before.
    slide(c.x - 7, c.y - 19, c.x + 23, c.y + 5);
    slide(c.x - 15, c.y - 12, c.x + 15, c.y + 12);
    slide(c.x - 23, c.y - 5, c.x + 7, c.y + 19);
    canvas->restore();
}

}  // namespace nemrix
