/*
 * Fills a rectangle with a brush, a bitmap, a bitmap pattern or a gradient. FillArea sets the clip
 * and hands over to PaintFill, which branches on the style and, for bitmaps, on the tile mode. The
 * setters notify only on a real change, and IsTransparentFill tells callers whether the background
 * may show through.
 */
#include "uikit/KitFillObject.h"

namespace nemrix {

TKitFillObject::TKitFillObject(QObject* parent) : TKitShapeFill(parent) {
    BeginUpdate();
    SetStyle(TKitFillStyle::sfNone);
    EndUpdate(false);
}

// Only the tmNone branch of PaintFill reads the alignment and offsets, so elsewhere a change is
// stored without a notification.
bool TKitFillObject::OffsetsMatter() const {
    return (style_ == TKitFillStyle::sfBitmap || style_ == TKitFillStyle::sfBitmapList) &&
           TileMode() == TKitTileMode::tmNone;
}

void TKitFillObject::SetAlignment(TKitAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    if (OffsetsMatter()) NotifyChanged();
}

void TKitFillObject::SetBrush(const TKitBrush& value) {
    if (value == brush_) return;
    brush_ = value;
    NotifyChanged();
}

void TKitFillObject::SetOffset(int index, int value) {
    // Index 0 is the horizontal offset; any other index means the vertical one.
    int& offset = index == 0 ? offsetX_ : offsetY_;
    if (value == offset) return;
    offset = value;
    if (OffsetsMatter()) NotifyChanged();
}

void TKitFillObject::SetOptions(TKitFillOptions value) {
    if (value == options_) return;
    options_ = value;
    NotifyChanged();
}

bool TKitFillObject::IsTransparentFill() const {
    const bool fillInner = options_ & foFillInner;
    switch (style_) {
        case TKitFillStyle::sfNone: return true;
        case TKitFillStyle::sfBrush: return brush_.Style != Qt::SolidPattern && !fillInner;
        case TKitFillStyle::sfBitmap:
        case TKitFillStyle::sfBitmapList:
            // A bitmap drawn once, aligned or centred, may leave part of the rectangle bare unless
            // foFillInner paints beneath it. Stretched and tiled bitmaps count as covering it.
            return (TileMode() == TKitTileMode::tmNone || TileMode() == TKitTileMode::tmCenter) && !fillInner;
        default: return false;
    }
}

void TKitFillObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitFillObject*>(source);
    // A null source or one of another class is left to the base class.
    if (other == nullptr) {
        TKitShapeFill::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    // Brush and options are written directly, without the notification their setters would send;
    // the setters below run inside the same update bracket.
    brush_ = other->brush_;
    options_ = other->options_;
    SetBitmap(other->Bitmap());
    SetListBitmap(other->ListBitmap());
    Gradient()->Assign(other->Gradient());
    SetStyle(other->Style());
    SetTileMode(other->TileMode());
    EndUpdate(true);
}

bool TKitFillObject::FillArea(QPainter& p, const TRect& r, QPoint origin, TColor color) const {
    // The gradient drawn through a bitmap bypasses the clip set below.
    if (style_ == TKitFillStyle::sfGradient && (options_ & foGrUseBitmap)) return PaintFill(p, r, color);
    p.save();
    // Intersecting keeps a narrower clip the caller has set, and the restore brings it back.
    p.setClipRect(r.ToQRect().translated(origin), Qt::IntersectClip);
    const bool painted = PaintFill(p, r, color);
    p.restore();
    return painted;
}

bool TKitFillObject::PaintFill(QPainter& p, const TRect& r, TColor color) const {
    const bool fillInner = options_ & foFillInner;
    auto background = [&] {
        if (fillInner) KitFillRect(p, r, color);
    };
    switch (style_) {
        case TKitFillStyle::sfNone: return false;
        case TKitFillStyle::sfBrushBitmap:
            if (Bitmap().isNull()) {
                KitFillRect(p, r, brush_.Color);
            } else {
                QBrush pattern(Bitmap());
                // A texture brush tiles from the painter's origin, so it is shifted to the
                // rectangle's corner. With an 8-pixel pattern and Left = 5, tiles start at 5 and
                // 13 rather than at 0 and 8.
                pattern.setTransform(QTransform::fromTranslate(r.Left, r.Top));
                p.fillRect(r.ToQRect(), pattern);
            }
            return true;
        case TKitFillStyle::sfBrush:
            // Qt's hatched patterns leave their gaps unpainted by default, so the colour goes
            // underneath first. A solid brush needs no such layer.
            if (brush_.Style != Qt::SolidPattern && brush_.Style != Qt::NoBrush) KitFillRect(p, r, color);
            if (brush_.Style != Qt::NoBrush) p.fillRect(r.ToQRect(), QBrush(KitColor(brush_.Color), brush_.Style));
            return true;
        case TKitFillStyle::sfBitmap:
        case TKitFillStyle::sfBitmapList: {
            const QImage& bitmap = style_ == TKitFillStyle::sfBitmap ? Bitmap() : ListBitmap();
            if (bitmap.isNull()) {
                background();
                // False means no bitmap was drawn, even if foFillInner has just painted the
                // colour.
                return false;
            }
            const unsigned palette = (options_ & foQuickDraw) ? 0u : unsigned(kpPalette);
            switch (TileMode()) {
                case TKitTileMode::tmNone: {
                    background();
                    TRect at = KitAlignRect(alignment_, Rect(0, 0, bitmap.width(), bitmap.height()), r);
                    // Both edges move by the same amount, so the size stays: with offsetX_ 3,
                    // edges at 40 and 60 become 43 and 63.
                    at.Left += offsetX_;
                    at.Right += offsetX_;
                    at.Top += offsetY_;
                    at.Bottom += offsetY_;
                    KitDrawBitmap(p, at, bitmap, 0, palette);
                    break;
                }
                case TKitTileMode::tmCenter:
                    background();
                    KitDrawBitmap(p, r, bitmap, 0, palette | kpCenter);
                    break;
                // Stretching and tiling spread the bitmap over the whole rectangle, so neither
                // calls background().
                case TKitTileMode::tmStretch: KitDrawBitmap(p, r, bitmap, 0, palette | kpStretch); break;
                case TKitTileMode::tmTile: KitDrawBitmap(p, r, bitmap, 0, palette | kpTile); break;
            }
            return true;
        }
        case TKitFillStyle::sfGradient:
            Gradient()->Paint(p, r, (options_ & foGrUseBitmap) ? unsigned(kgOffscreen) : 0u);
            return true;
    }
    return false;
}

}  // namespace nemrix
