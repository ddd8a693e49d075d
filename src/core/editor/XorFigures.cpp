/*
 * Puts rubber-band figures on an image and takes them off again by drawing them a second time in
 * exclusive-or mode. The mouse point goes through SelectorRectangle to the rectangle, while the
 * line and the crosshair take their points from public fields. Each class remembers what is on the
 * canvas (LastRect, or Shown with its points), so that the second drawing can match the first.
 * Every drawing opens its own short-lived TXorPainter, so no other QPainter may be active on the
 * canvas during a call.
 */
#include "core/editor/XorFigures.h"

#include <QImage>
#include <QPolygon>
#include <algorithm>
#include <QPainter>
#include <QPen>

namespace nemrix {

namespace {

// An index past the end falls back to white just as a missing palette does: with two entries,
// entry 2 gives white.
QColor XorColour(const TXorPalette* palette, std::size_t entry) {
    if (palette != nullptr && entry < palette->size()) return (*palette)[entry];
    return QColor(255, 255, 255);
}

// A painter on the canvas that combines source and destination by exclusive or. Antialiasing
// stays off: every pixel is touched by exactly one source pixel per figure.
class TXorPainter {
public:
    explicit TXorPainter(QImage* canvas) : painter_(canvas) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setBrush(Qt::NoBrush);
    }
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }

private:
    QPainter painter_;
};

}  // namespace

TRect SelectorRectangle(QPoint anchor, QPoint p, bool square, bool centred) {
    if (square) {
        const int dx = p.x() - anchor.x();
        const int dy = p.y() - anchor.y();
        // The larger signed offset is used on both axes. From anchor (10, 10) to (30, 15), dx is
        // 20 and dy is 5, so p becomes (30, 30); centred, the left top corner is then (-10, -10).
        if (dy < dx) {
            p.setY(anchor.y() + dx);
        } else {
            p.setX(anchor.x() + dy);
        }
    }
    TRect r;
    r.Right = p.x();
    r.Bottom = p.y();
    if (centred) {
        r.Left = anchor.x() - (p.x() - anchor.x());
        r.Top = anchor.y() - (p.y() - anchor.y());
    } else {
        r.Left = anchor.x();
        r.Top = anchor.y();
    }
    return r;
}

bool PointsEqual(QPoint a, QPoint b) { return a == b; }

// ---- TSelector

void TSelector::StartAt(QPoint p) {
    Anchor = p;
    CurRect = TRect{p.x(), p.y(), p.x(), p.y()};
    Active = true;
    // Both modes are cleared here, so a caller sets Square or Centred after this call.
    Square = false;
    Centred = false;
}

void TSelector::MoveTo(QPoint p) {
    if (!Active) return;
    CurRect = SelectorRectangle(Anchor, p, Square, Centred);
    // Erasing needs the rectangle as it was last drawn, so LastRect is replaced only after both
    // drawings.
    DrawXorRect(LastRect);
    DrawXorRect(CurRect);
    LastRect = CurRect;
}

void TSelector::Finish() {
    DrawXorRect(LastRect);
    Active = false;
}

void TSelector::DrawXorRect(const TRect& r) {
    if (r.Left == -1 || Canvas == nullptr) return;
    TXorPainter painter(Canvas);
    QPen pen(XorColour(Palette, 1), 0, Qt::DotLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // The outline of (Left - 1, Top - 1, Right + 2, Bottom + 2) with exclusive right and bottom.
    const int left = std::min(r.Left, r.Right) - 1;
    const int top = std::min(r.Top, r.Bottom) - 1;
    const int right = std::max(r.Left, r.Right) + 1;
    const int bottom = std::max(r.Top, r.Bottom) + 1;
    // Four sides that never share a pixel, so that each pixel is inverted once.
    QPolygon outline;
    outline << QPoint(left, top) << QPoint(right, top) << QPoint(right, bottom) << QPoint(left, bottom);
    painter->drawPolygon(outline);
}

// ---- TTempline

void TTempline::Show() {
    if (Shown) return;
    DrawXorLine(StartPoint, EndPoint);
    Shown = true;
}

void TTempline::Hide() {
    if (!Shown) return;
    // Draws from the current fields, so points, pen width, canvas and palette must stay as they
    // were at Show; to move the line, hide it first.
    DrawXorLine(StartPoint, EndPoint);
    Shown = false;
}

void TTempline::DrawXorLine(QPoint a, QPoint b) {
    if (Canvas == nullptr) return;
    TXorPainter painter(Canvas);
    QPen pen(XorColour(Palette, 2), PenWidth <= 1 ? 0 : PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->drawLine(a, b);
}

// ---- TFadenKreuz

void TFadenKreuz::Show() {
    if (Shown) return;
    DrawXor(NewPoint);
    // Kept apart from NewPoint, so that NewPoint may move while the cross is shown and Hide still
    // hits the old pixels.
    DrawnPoint = NewPoint;
    Shown = true;
}

void TFadenKreuz::Hide() {
    if (!Shown) return;
    DrawXor(DrawnPoint);
    Shown = false;
}

void TFadenKreuz::Update() {
    Hide();
    Show();
}

void TFadenKreuz::DrawXor(QPoint p) {
    if (Canvas == nullptr) return;
    TXorPainter painter(Canvas);
    painter->setPen(QPen(XorColour(Palette, 1), 0));
    const int right = Canvas->width();
    const int bottom = Canvas->height();
    painter->drawLine(0, p.y(), right, p.y());
    // The vertical line leaves out the crossing pixel, which the horizontal line already inverted.
    if (p.y() > 0) painter->drawLine(p.x(), 0, p.x(), p.y() - 1);
    if (p.y() + 1 <= bottom) painter->drawLine(p.x(), p.y() + 1, p.x(), bottom);
}

}  // namespace nemrix
