#pragma once
// How an area is filled: not at all, with a bitmap as brush pattern, with a brush, with a bitmap
// (placed, centred, stretched or tiled), with a bitmap taken from an image list, or with a
// gradient.
#include <QImage>

#include <string>

#include "uikit/KitGradient.h"
#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitFillStyle { sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient };
enum class TKitTileMode { tmNone, tmCenter, tmStretch, tmTile };

class TKitShapeFill : public TKitObject {
    Q_OBJECT
public:
    explicit TKitShapeFill(QObject* parent = nullptr);

    const QImage& Bitmap() const { return bitmap_; }
    void SetBitmap(const QImage& value);
    TKitFillStyle Style() const { return style_; }
    void SetStyle(TKitFillStyle value);
    TKitGradient* Gradient() const { return gradient_; }
    void SetGradient(const TKitGradient& value) { gradient_->Assign(&value); }
    TKitTileMode TileMode() const { return tileMode_; }
    void SetTileMode(TKitTileMode value);
    // The image chosen from an image list (sfBitmapList); no notification.
    const QImage& ListBitmap() const { return listBitmap_; }
    void SetListBitmap(const QImage& value) { listBitmap_ = value; }

    virtual bool IsEmpty() const;
    // The palette of the bitmap or gradient in use (empty where none applies).
    TKitColorTable GetFillPalette() const;
    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

protected:
    TKitFillStyle style_ = TKitFillStyle::sfBrush;

private:
    QImage bitmap_;
    QImage listBitmap_;
    TKitGradient* gradient_;  // child
    TKitTileMode tileMode_ = TKitTileMode::tmTile;
};

}  // namespace nemrix
