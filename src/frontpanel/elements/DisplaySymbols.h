#pragma once
// Drawing helpers shared by the board symbols of the display components.
#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace nemrix {

class TIOBauteil;

// The symbol's centre: body centre x, body centre y - 14.
struct TSymbolCentre {
    int x;
    int y;
};
TSymbolCentre SymbolCentre(const TIOBauteil& component);
// Black, red while selected.
QColor SymbolPenColor(const TIOBauteil& component);
// The arc of the ellipse in the box from the ray toward `from` counter-clockwise to the ray
// toward `to`.
void DrawArcBetween(QPainter* canvas, const QRect& box, QPoint from, QPoint to);

}  // namespace nemrix
