#pragma once
// Image lists: the abstract image interface of the kit's containers (a list = an item of the
// container, an image = an index within it) and the image list proper, whose items hold strips
// of equally sized images side by side, with an optional mask strip.
#include <QImage>
#include <QPainter>

#include <stdexcept>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitCustomContainer.h"
#include "uikit/KitDraw.h"

namespace nemrix {

class EInvalidGraphicOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kKitInvalidImageSize[] = "Ung\xFCltige Bildgr\xF6\xDF" "e";
inline constexpr char kKitTooManyImages[] = "Zu viele Bilder";
inline constexpr int kKitMaxStripWidth = 32768;

// Loads no library (loading one would run its code only to leave the bitmap unchanged): false.
bool KitLoadLibraryBitmap(const std::string& libraryFile, int ident, QImage& bitmap);

class TKitImageListItem : public TKitListItem {
    Q_OBJECT
public:
    explicit TKitImageListItem(QObject* owner = nullptr);
    // Raises "Ungültige Bildgröße" for a width or height below 1.
    TKitImageListItem(QObject* owner, int width, int height);

    int AllocBy() const { return allocBy_; }
    void SetAllocBy(int value) { if (value > 0) allocBy_ = value; }
    bool Masked() const { return masked_; }
    void SetMasked(bool value);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Values below 1 and unchanged values are ignored; otherwise the images are dropped.
    void SetWidth(int value);
    void SetHeight(int value);
    TColor BkColor = clNone;
    TColor BlendColor = clNone;
    int DrawingStyle = 2;

    int Count() const { return count_; }
    bool IsEmpty() const override { return count_ == 0; }
    void Clear() override;
    // Adds the images of a strip exactly Height high and a multiple of Width wide (and its mask
    // when the list is masked); answers the index of the first. Raises "Ungültige Bildgröße" or
    // "Zu viele Bilder".
    int AddImage(const QImage& image, const QImage* mask = nullptr);
    // Adds the images with a mask made from the key colour.
    int AddMasked(const QImage& image, TColor key);
    void AppendFrom(const TKitImageListItem& other);
    // Overwrites the image at index (below Count) with one image of the list's size and its mask.
    void ReplaceImage(int index, const QImage& image, const QImage* mask = nullptr);

    TRect ImageRect(int index) const;
    QImage Image(int index) const;
    QImage MaskImage(int index) const;
    const QImage& Strip() const { return strip_; }
    const QImage& MaskStrip() const { return mask_; }
    // The colour of the image's bottom-left pixel.
    QRgb TransparentColor(int index) const;
    void DrawImage(QPainter& p, int x, int y, int index) const;

    void Assign(const TKitListItem& source) override;

protected:
    void ReadPayload(TKitStreamReader& r, bool data, bool compressed) override;
    void WritePayload(TKitStreamWriter& w, bool compressed) const override;

private:
    void Grow(int images);

    int allocBy_ = 4;
    bool masked_ = false;
    int width_ = 16;
    int height_ = 16;
    int count_ = 0;
    QImage strip_;  // capacity images wide
    QImage mask_;   // white where see-through
};

class TKitCustomImageList : public TKitCustomContainer {
    Q_OBJECT
public:
    using TKitCustomContainer::TKitCustomContainer;

    virtual TRect ImageRect(int list, int image) const = 0;
    // Width (which 0) or height (which 1) of the list's images; 0 for a missing list.
    virtual int ListDimension(int list, int which) const = 0;
    // -1 for a missing list.
    virtual int ImageCount(int list) const = 0;
    bool IsValidImage(int list, int image) const { return image >= 0 && image < ImageCount(list); }
    virtual QImage GetBitmap(int list, int image) const = 0;
    virtual bool IsMasked(int list) const = 0;
    // $FFFFFF for a missing list.
    virtual QRgb TransparentColor(int list, int image) const = 0;
    virtual QRgb PixelAt(QPoint point, int list, int image) const = 0;
    virtual void Draw(QPainter& p, int x, int y, int list, int image) const = 0;
    // Placement flags as KitPlaceBitmap; masked lists draw masked, others keyed by the image's
    // bottom-left pixel.
    virtual TRect DrawInRect(QPainter& p, const TRect& r, int list, int image, unsigned flags) const = 0;
    virtual TRect DrawClipped(QPainter& p, const TRect& r, TColor color, QPoint offset, int list, int image,
                              unsigned flags) const = 0;
};

class TKitImageList : public TKitCustomImageList {
    Q_OBJECT
public:
    explicit TKitImageList(QObject* owner = nullptr);

    TKitSavePixelFormat DefaultPixelFormat() const { return defaultPixelFormat_; }
    void SetDefaultPixelFormat(TKitSavePixelFormat value) { defaultPixelFormat_ = value; }
    TKitImageListItem* List(int list) const;

    TRect ImageRect(int list, int image) const override;
    int ListDimension(int list, int which) const override;
    int ImageCount(int list) const override;
    QImage GetBitmap(int list, int image) const override;
    bool IsMasked(int list) const override;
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
