#pragma once
// The dotted frame that the media, web and projector elements draw inside their panel frame: a
// one-pixel dotted rectangle whose outline covers the inside of the frame inset, with an optional
// fill.
#include <QColor>
#include <QPainter>
#include <QRect>
#include <optional>

namespace nemrix {

inline void DrawDottedFrame(QPainter& canvas, int width, int height, int inset, const QColor& pen,
                            std::optional<QColor> fill) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(pen, 0, Qt::DotLine));
    canvas.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    // The outline runs from the inset to one pixel short of width - inset and height - inset.
    canvas.drawRect(QRect(inset, inset, width - 2 * inset - 1, height - 2 * inset - 1));
    canvas.restore();
}

}  // namespace nemrix
