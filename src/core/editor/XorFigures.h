#pragma once
// Temporary figures drawn over a canvas image with an exclusive-or pen, so that drawing the same
// figure a second time gives the pixels beneath back exactly: the dotted rubber-band rectangle
// (TSelector), the rubber-band line (TTempline) and the full-size crosshair (TFadenKreuz). They own
// no window; the control that owns the canvas creates them, feeds them mouse positions and frees
// them. Each figure must be drawn exactly once to show it and once more to hide it, on a canvas
// that did not change in between.
//
// The canvas is an image (QImage::Format_RGB32 or ARGB32); the colour is white unless a palette is
// given, else the palette entry (entry 1 for the rectangle and the crosshair, 2 for the line).
#include <QColor>
#include <QPoint>
#include <QRect>
#include <vector>

#include "core/model/Bauteil.h"

class QImage;
class QObject;

namespace nemrix {

// A palette: colours by index (entry 0 unused by the figures).
using TXorPalette = std::vector<QColor>;

// The rectangle of a rubber band from the anchor a to the mouse point p (not normalised: Right may
// be less than Left). Square: with dx = p.x - a.x and dy = p.y - a.y (signed), when dy < dx then
// p.y := a.y + dx, else p.x := a.x + dy. Centred: the left/top corner is the mirror image of p
// about a, else it is a.
TRect SelectorRectangle(QPoint anchor, QPoint p, bool square, bool centred);

bool PointsEqual(QPoint a, QPoint b);

class TSelector {
public:
    bool Active = false;
    TRect LastRect{-1, -1, -1, -1};  // drawn now; Left = -1: nothing drawn
    QPoint Anchor;
    TRect CurRect;
    QObject* Control = nullptr;  // owner of the canvas, informational
    bool Square = false;
    bool Centred = false;
    QImage* Canvas = nullptr;
    const TXorPalette* Palette = nullptr;

    // Anchor and CurRect at p, active, both modes off. Draws nothing.
    void StartAt(QPoint p);
    // Unless inactive: CurRect from the anchor, p and the modes; erases LastRect, draws CurRect,
    // LastRect := CurRect.
    void MoveTo(QPoint p);
    // Draws LastRect once more (erasing it) and deactivates; CurRect keeps the final rectangle.
    void Finish();
    // The dotted 1-pixel rectangle (Left - 1, Top - 1) .. (Right + 1, Bottom + 1) inclusive;
    // nothing when Left = -1.
    void DrawXorRect(const TRect& r);
};

class TTempline {
public:
    QPoint StartPoint;
    QPoint EndPoint;
    QObject* Control = nullptr;
    bool Shown = false;
    int PenWidth = 2;
    QImage* Canvas = nullptr;
    const TXorPalette* Palette = nullptr;

    void Show();
    void Hide();
    void DrawXorLine(QPoint a, QPoint b);
};

class TFadenKreuz {
public:
    QPoint DrawnPoint;
    bool Shown = false;
    QObject* Control = nullptr;
    QPoint NewPoint;
    QImage* Canvas = nullptr;
    const TXorPalette* Palette = nullptr;

    void Show();
    void Hide();
    void Update();
    void DrawXor(QPoint p);
};

}  // namespace nemrix
