#pragma once
// A shape fill with a brush, bitmap alignment and offsets and fill options, that paints itself
// into a rectangle of a painter (FillArea).
#include <QPainter>
#include <QPoint>

#include "uikit/KitShapeFill.h"

namespace nemrix {

struct TKitBrush {
    TColor Color = clWhite;
    Qt::BrushStyle Style = Qt::SolidPattern;
    bool operator==(const TKitBrush&) const = default;
};

enum : unsigned { foFillInner = 1, foQuickDraw = 2, foGrUseBitmap = 4 };
using TKitFillOptions = unsigned;

class TKitFillObject : public TKitShapeFill {
    Q_OBJECT
public:
    explicit TKitFillObject(QObject* parent = nullptr);

    TKitAlignment Alignment() const { return alignment_; }
    void SetAlignment(TKitAlignment value);
    const TKitBrush& Brush() const { return brush_; }
    void SetBrush(const TKitBrush& value);
    int GetOffset(int index) const { return index == 0 ? offsetX_ : offsetY_; }
    void SetOffset(int index, int value);
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    TKitFillOptions Options() const { return options_; }
    void SetOptions(TKitFillOptions value);

    // Whether the fill leaves parts of the rectangle uncovered.
    bool IsTransparentFill() const;
    void Assign(const TKitObject* source) override;

    // Paints the fill into r. origin: the control's position in the painter's device (clip
    // regions of windowless controls); color: the control's background colour. False when
    // nothing but background (or nothing at all) was painted.
    bool FillArea(QPainter& p, const TRect& r, QPoint origin, TColor color) const;

private:
    bool PaintFill(QPainter& p, const TRect& r, TColor color) const;
    bool OffsetsMatter() const;

    TKitAlignment alignment_ = TKitAlignment::agTopLeft;
    TKitBrush brush_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    TKitFillOptions options_ = foFillInner | foGrUseBitmap;
};

}  // namespace nemrix
