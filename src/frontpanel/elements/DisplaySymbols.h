#pragma once
// Drawing helpers shared by the board symbols of the display and adjustor components.
#include <QColor>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <array>

class QPainter;

namespace nemrix {

class TIOBauteil;

// The symbol's centre: body centre x, body centre y - 14.
struct TSymbolCentre {
    int x;
    int y;
};
TSymbolCentre SymbolCentre(const TIOBauteil& component);
// The arc of the ellipse in the box from the ray toward `from` counter-clockwise to the ray
// toward `to`.
void DrawArcBetween(QPainter* canvas, const QRect& box, QPoint from, QPoint to);

// The symbol of a knob or slider component, in coordinates relative to the body centre: a white
// box drawn with a pen of boxPen pixels, five lines (leads and arrow) with linePen pixels and, when
// captionY is not 0, the grey caption "h00...hFF" whose top stands captionY below the centre.
struct TAdjustorSymbol {
    int boxPen;
    QRect box;
    int linePen;
    std::array<QLine, 5> lines;
    int captionY = 0;
};
// Draws the symbol over the component's body, in the component's symbol colour (SymbolColor).
void PaintAdjustorSymbol(QPainter* canvas, const TIOBauteil& component, const TAdjustorSymbol& symbol);

// A stack of three slides (white 30 x 24 rectangles with a grey pen of 2 pixels, the back one
// first) around the symbol's centre.
void PaintSlideStack(QPainter* canvas, const TIOBauteil& component);

}  // namespace nemrix
