/*
 * Draws a raised or lowered bevel in the palette's light and dark colours and shrinks the caller's
 * rectangle to the area left inside.
 */
#include "frontpanel/PanelLook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace nemrix {

void DrawBevel(QPainter& p, QRect& r, int kind, int width) {
    if (kind != TPanelLook::bvLowered && kind != TPanelLook::bvRaised) return;
    const QColor hi = QGuiApplication::palette().color(QPalette::Light);
    const QColor sh = QGuiApplication::palette().color(QPalette::Dark);
    const QColor tl = kind == TPanelLook::bvLowered ? sh : hi;
    const QColor br = kind == TPanelLook::bvLowered ? hi : sh;
    // The top and left lines stop one pixel short, leaving the shared corners to the right and
    // bottom lines. Width 2 turns 10 by 10 into 6 by 6; an empty rectangle ends the loop early.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(r.left(), r.top(), r.width() - 1, 1, tl);
        p.fillRect(r.left(), r.top(), 1, r.height() - 1, tl);
        p.fillRect(r.right(), r.top(), 1, r.height(), br);
        p.fillRect(r.left(), r.bottom(), r.width(), 1, br);
        r.adjust(1, 1, -1, -1);
    }
}

}  // namespace nemrix
