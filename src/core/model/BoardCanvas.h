#pragma once
// A paint device that draws on another one (an image, a widget's backing image, a printer) with
// the pen rule of the board's drawing: a pen is never thinner than one device pixel, however far
// the board is zoomed out. The components draw in board units with pens of 2 or 3 units; at
// Zoom 1 that is a fifth of a pixel, which a plain QPainter draws as a faint line (its opacity
// scaled by the width) or not at all. Through this device such a pen becomes a solid one-pixel
// line, so wires, pins and outlines stay visible at every zoom.
//
//     TBoardCanvas canvas(&image);
//     QPainter painter(&canvas);
//     PaintBoard(painter, board, area);
//
// Everything else (brushes, fonts, transforms, clipping, images) passes through unchanged.
//
// Forwarding costs a second painter per drawing. Code that draws a great many small things and
// keeps the pen rule itself (the component base, wires) draws on TargetPainter() instead.
#include <QColor>
#include <QLine>
#include <QPaintDevice>
#include <QRect>
#include <QTransform>
#include <QtCore/qcontainerfwd.h>
#include <memory>

class QGlyphRun;
class QPainter;

namespace nemrix {
class TPixelLines;
}

namespace nemrix {

class TBoardCanvas : public QPaintDevice {
public:
    // target: the device drawn on (not owned; it must outlive the canvas).
    explicit TBoardCanvas(QPaintDevice* target);
    ~TBoardCanvas() override;
    TBoardCanvas(const TBoardCanvas&) = delete;
    TBoardCanvas& operator=(const TBoardCanvas&) = delete;

    // Limits every drawing to this rectangle of the target (its logical pixels); an empty
    // rectangle removes the limit. Set it before the painter begins.
    void SetDeviceClip(const QRect& rect) { deviceClip_ = rect; }
    const QRect& DeviceClip() const { return deviceClip_; }

    // While a painter is active on the canvas: whether the target is painted by Qt's raster
    // engine (an image or pixmap), so that drawing meant for raster painters may be used.
    bool DrawsOnRaster() const;

    // For drawing code that keeps the pen rule itself (it draws a pen thinner than a device pixel
    // as a cosmetic one): the painter on the target, brought up to date with `painter` (active on
    // this canvas), so that such code can skip the forwarding. Null when that is not possible.
    // The caller may change the returned painter's pen and brush and must leave the rest of its
    // state as it found it; it draws there only until it next uses `painter`.
    // With `lines`: also the filled lines for the target painter (null where they cannot be
    // used), valid while the painter's transform, clip and composition stay as they are.
    QPainter* TargetPainter(QPainter& painter, const TPixelLines** lines = nullptr);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class TEngine;
    QPaintDevice* target_;
    QRect deviceClip_;
    std::unique_ptr<TEngine> engine_;
};

// Axis-parallel lines of a solid cosmetic one-pixel pen with square or round caps (the pens the
// board canvas makes of thin pens, and the grid's pen), filled as the pixel rectangles that Qt's
// raster engine strokes for them: the painter's pen and brush stay as they are, which saves
// switching pens between small drawings. Only where the result is the same pixels: a raster
// painter without antialiasing under a transform that neither rotates nor shears. On a 32-bit
// image painted opaquely, where the painter clips to a rectangle at most, the pixels are
// written straight into the image.
class TPixelLines {
public:
    // A painter whose clipping is not known: no pixels written straight.
    explicit TPixelLines(QPainter& painter);
    // A painter that clips to exactly this rectangle of device pixels (empty: not at all).
    TPixelLines(QPainter& painter, const QRect& clip);

    // Lines can be filled on this painter.
    bool Active() const { return active_; }
    // Fills the line from p1 to p2 (logical coordinates) in the colour. False, with nothing drawn,
    // when it cannot (not active, a slanting line, a line shorter than a pixel's fraction): then
    // the caller draws the line with its pen.
    bool Fill(QPoint p1, QPoint p2, const QColor& colour) const;
    // Fills the outline that drawRect(rect) draws with the pen, for an opaque colour, where the
    // whole rectangle is on the device and every side at least a pixel long; else false.
    bool FillOutline(const QRect& rect, const QColor& colour) const;
    // Draws glyph runs (baseline origin in logical coordinates) in an opaque colour as the
    // painter draws them (see BlendGlyphRuns), straight into the pixels of a 32-bit RGB image
    // painted opaquely; else false, with nothing drawn.
    bool Glyphs(QPointF origin, const QList<QGlyphRun>& runs, const QColor& colour) const;
    // A line of a solid pen of the width (logical units, round caps) that is thinner than a
    // device pixel: the raster engine draws the pixels of the one-pixel pen in the colour faded
    // by the width. Only straight into the pixels of a 32-bit RGB image painted opaquely without
    // a clip, an opaque colour and a pen thinner than a pixel; else false, with nothing drawn.
    bool FillThin(QPoint p1, QPoint p2, const QColor& colour, qreal width) const;

private:
    void Setup(QPainter& painter, const QRect* clip);
    // Fills a rectangle of device pixels (coverage below 255: blended, straight into the image).
    void Put(const QRect& pixels, const QColor& colour, int coverage = 255) const;
    bool Line(QPoint p1, QPoint p2, const QColor& colour, int coverage) const;
    // The coverage of the pixels of a thin pen of the width; 0 where it is not one.
    int ThinCoverage(const QColor& colour, qreal width) const;

    QPainter* painter_ = nullptr;
    QTransform transform_;  // logical to device pixels
    QSize size_;            // of the device, in pixels
    bool active_ = false;
    // Writing straight into the image.
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect writable_;  // device pixels inside the clip
    bool glyphs_ = false;  // Glyphs may blend into the pixels
    bool unclipped_ = false;  // the painter does not clip
};

}  // namespace nemrix
