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
#include <QPaintDevice>
#include <QRect>
#include <memory>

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
    QPainter* TargetPainter(QPainter& painter);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class TEngine;
    QPaintDevice* target_;
    QRect deviceClip_;
    std::unique_ptr<TEngine> engine_;
};

}  // namespace nemrix
