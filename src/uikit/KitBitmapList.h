#pragma once
// The bitmap list: a container of bitmap items (one bitmap each) that is also an image list, one
// image per list index; controls and property rows refer to a picture by its index.
#include <QImage>
#include <QSize>

#include "uikit/KitImageList.h"

namespace nemrix {

class TKitBitmapListItem : public TKitListItem {
    Q_OBJECT
public:
    explicit TKitBitmapListItem(QObject* owner = nullptr);

    // The bitmap; an empty one of an item in a container that is not loading or designing is
    // first loaded from the container's source.
    const QImage& Bitmap() const;
    void SetBitmap(const QImage& bitmap);
    // Whether the bitmap held now is empty (loads nothing).
    bool IsEmpty() const override { return bitmap_.isNull(); }
    // Replaces the bitmap by an empty one.
    void Clear() override;
    void Assign(const TKitListItem& source) override;

protected:
    void ReadPayload(TKitStreamReader& r, bool data, bool compressed) override;
    void WritePayload(TKitStreamWriter& w, bool compressed) const override;

private:
    void LoadFromSource() const;
    // The numbered file of the container's source kind 3 and 4: folder, the first three letters
    // of the container file's name, the identifier and ".bmp".
    std::string NumberedFileName() const;

    mutable QImage bitmap_;
    mutable bool loading_ = false;
};

class TKitBitmapList : public TKitCustomImageList {
    Q_OBJECT
public:
    explicit TKitBitmapList(QObject* owner = nullptr);

    TKitSavePixelFormat DefaultPixelFormat() const { return defaultPixelFormat_; }
    void SetDefaultPixelFormat(TKitSavePixelFormat value) { defaultPixelFormat_ = value; }

    using TKitCustomContainer::Add;
    // Appends an item holding the bitmap.
    void Add(const QImage& bitmap);
    TKitBitmapListItem* Item(int index) const;
    // The picture at index; an index outside the list raises the list-index error.
    const QImage& Bitmap(int index) const;
    // The size of one picture as an image list sees it: that of the first (0 x 0 when empty).
    QSize ImageSize() const;
    int Width() const { return ImageSize().width(); }
    int Height() const { return ImageSize().height(); }

    TRect ImageRect(int list, int image) const override;
    int ListDimension(int list, int which) const override;
    int ImageCount(int list) const override;
    QImage GetBitmap(int list, int image) const override;
    bool IsMasked(int) const override { return false; }
    QRgb TransparentColor(int list, int image) const override;
    QRgb PixelAt(QPoint point, int list, int image) const override;
    void Draw(QPainter& p, int x, int y, int list, int image) const override;
    TRect DrawInRect(QPainter& p, const TRect& r, int list, int image, unsigned flags) const override;
    TRect DrawClipped(QPainter& p, const TRect& r, TColor color, QPoint offset, int list, int image,
                      unsigned flags) const override;

private:
    TKitSavePixelFormat defaultPixelFormat_ = TKitSavePixelFormat::spfDefault;
};

}  // namespace nemrix
