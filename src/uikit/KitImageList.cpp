/*
 * Stores equally sized images side by side in one wide strip, with a parallel mask strip when
 * masking is on, and draws, edits and streams them. Additions pass through AddImage, which has
 * Grow enlarge the strips before it copies pixels in and raises the count. The strip is usually
 * wider than the images in use, so count_ and not the strip width tells which images exist.
 * TKitImageList finds the item for a list number and forwards to it, answering with a neutral
 * value when there is none.
 */
#include "uikit/KitImageList.h"

#include <algorithm>

namespace nemrix {

namespace {

QImage Blank(int w, int h, QRgb fill) {
    // A QImage with a zero side is a null image that cannot be painted on, hence the minimum of 1.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void Blit(QImage& target, int x, const QImage& source) {
    QPainter p(&target);
    // Source mode replaces the target pixels instead of blending with what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x, 0), source);
}

}  // namespace

bool KitLoadLibraryBitmap(const std::string&, int, QImage&) { return false; }

// ---- TKitImageListItem

TKitImageListItem::TKitImageListItem(QObject* owner) : TKitListItem(owner) {}

TKitImageListItem::TKitImageListItem(QObject* owner, int width, int height) : TKitListItem(owner) {
    if (width < 1 || height < 1) throw EInvalidGraphicOperation(kKitInvalidImageSize);
    width_ = width;
    height_ = height;
}

void TKitImageListItem::Clear() {
    count_ = 0;
    strip_ = QImage();
    mask_ = QImage();
    NotifyChanged();
}

void TKitImageListItem::SetWidth(int value) {
    if (value <= 0 || value == width_) return;
    width_ = value;
    // Images are located in the strip by multiples of the width, so the old strip cannot be read
    // with the new size and is dropped; Clear also notifies.
    Clear();
}

void TKitImageListItem::SetHeight(int value) {
    if (value <= 0 || value == height_) return;
    height_ = value;
    Clear();
}

void TKitImageListItem::SetMasked(bool value) {
    if (value == masked_) return;
    masked_ = value;
    // Switching masking off discards the mask for good; switching it on again starts from a black
    // mask as wide as the whole strip, spare room included.
    if (!masked_) {
        mask_ = QImage();
    } else if (!strip_.isNull()) {
        mask_ = Blank(strip_.width(), strip_.height(), qRgb(0, 0, 0));  // every pixel shows
    }
    NotifyChanged();
}

// Makes room for more images in steps of allocBy_, so that not every addition reallocates. With
// width 16, step 4 and 4 images stored, adding one needs 80 pixels; the capacity goes from 4 to 8
// and the strip becomes 128 wide.
void TKitImageListItem::Grow(int images) {
    const int needed = (count_ + images) * width_;
    if (needed > kKitMaxStripWidth) throw EInvalidGraphicOperation(kKitTooManyImages);
    if (!strip_.isNull() && strip_.width() >= needed) return;
    int capacity = strip_.isNull() ? 0 : strip_.width() / width_;
    while (capacity * width_ < needed) capacity += allocBy_;
    // Rounding up to a full step may pass the limit although the needed width does not, so the
    // width is capped.
    const int width = std::min(capacity * width_, kKitMaxStripWidth);
    QImage strip = Blank(width, height_, qRgb(0, 0, 0));
    if (!strip_.isNull()) Blit(strip, 0, strip_);
    strip_ = strip;
    if (masked_) {
        // The mask gets the same width as the strip, because both are addressed with the same
        // offsets.
        QImage mask = Blank(width, height_, qRgb(0, 0, 0));
        if (!mask_.isNull()) Blit(mask, 0, mask_);
        mask_ = mask;
    }
}

int TKitImageListItem::AddImage(const QImage& image, const QImage* mask) {
    // The checks and Grow can throw, and all of them come before the count changes, so a rejected
    // image leaves the stored images as they were.
    if (image.isNull() || image.height() != height_ || image.width() % width_ != 0)
        throw EInvalidGraphicOperation(kKitInvalidImageSize);
    if (masked_ && mask != nullptr && !mask->isNull() && mask->size() != image.size())
        throw EInvalidGraphicOperation(kKitInvalidImageSize);
    const int images = image.width() / width_;
    Grow(images);
    const int first = count_;
    Blit(strip_, first * width_, image.convertToFormat(QImage::Format_RGB32));
    if (masked_) {
        // Without a mask the new images get a black one, which makes them fully opaque.
        const QImage m = mask != nullptr && !mask->isNull() ? mask->convertToFormat(QImage::Format_RGB32)
                                                            : Blank(image.width(), height_, qRgb(0, 0, 0));
        Blit(mask_, first * width_, m);
    }
    count_ += images;
    NotifyChanged();
    return first;
}

int TKitImageListItem::AddMasked(const QImage& image, TColor key) {
    QImage keyed, mask;
    KitMakeMask(image, key, keyed, mask);
    // An unmasked list takes the original image, not the keyed one, since it has no mask to go
    // with it.
    return masked_ ? AddImage(keyed, &mask) : AddImage(image);
}

void TKitImageListItem::AppendFrom(const TKitImageListItem& other) {
    if (other.width_ != width_ || other.height_ != height_) throw EInvalidGraphicOperation(kKitInvalidImageSize);
    if ((count_ + other.count_) * width_ > kKitMaxStripWidth) throw EInvalidGraphicOperation(kKitTooManyImages);
    if (other.count_ == 0) return;
    // Copies only the used part of the strip. As these are separate images made before AddImage
    // grows anything, a list can also be appended to itself.
    const QImage images = other.strip_.copy(0, 0, other.count_ * width_, height_);
    const QImage mask = other.masked_ ? other.mask_.copy(0, 0, other.count_ * width_, height_) : QImage();
    AddImage(images, mask.isNull() ? nullptr : &mask);
}

void TKitImageListItem::ReplaceImage(int index, const QImage& image, const QImage* mask) {
    if (index < 0 || index >= count_ || image.size() != QSize(width_, height_))
        throw EInvalidGraphicOperation(kKitInvalidImageSize);
    Blit(strip_, index * width_, image.convertToFormat(QImage::Format_RGB32));
    if (masked_) {
        // A mask of the wrong size is treated like a missing one here and makes the image opaque,
        // whereas AddImage raises an error for it.
        const QImage m = mask != nullptr && mask->size() == image.size() ? mask->convertToFormat(QImage::Format_RGB32)
                                                                         : Blank(width_, height_, qRgb(0, 0, 0));
        Blit(mask_, index * width_, m);
    }
    NotifyChanged();
}

TRect TKitImageListItem::ImageRect(int index) const {
    // Image 2 of width 16 covers x from 32 up to 48. The index is not checked; Image and MaskImage
    // do that before they call this.
    return Rect(index * width_, 0, (index + 1) * width_, height_);
}

QImage TKitImageListItem::Image(int index) const {
    if (index < 0 || index >= count_) return QImage();
    return strip_.copy(ImageRect(index).ToQRect());
}

QImage TKitImageListItem::MaskImage(int index) const {
    if (!masked_ || index < 0 || index >= count_) return QImage();
    return mask_.copy(ImageRect(index).ToQRect());
}

QRgb TKitImageListItem::TransparentColor(int index) const {
    if (index < 0 || index >= count_) return qRgb(255, 255, 255);
    // The alpha bits are set so that the colour compares equal to opaque colours made with qRgb.
    return strip_.pixel(index * width_, height_ - 1) | 0xFF000000u;
}

void TKitImageListItem::DrawImage(QPainter& p, int x, int y, int index) const {
    if (index < 0 || index >= count_) return;
    QImage image = Image(index);
    if (masked_) {
        const QImage mask = MaskImage(index);
        // RGB32 has no alpha channel, so the conversion must come before the masked pixels are
        // cleared to transparent. Mask pixels with a grey value of 128 or more count as
        // see-through.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < height_; ++yy)
            for (int xx = 0; xx < width_; ++xx)
                if (qGray(mask.pixel(xx, yy)) >= 128) image.setPixel(xx, yy, 0);
    }
    // Styles 0 and 1 give an opaque tile, background included; other values draw the image
    // directly and keep its transparent pixels.
    if (DrawingStyle == 0 || DrawingStyle == 1) {
        // Composed on the background colour, with a checker of the blend colour laid over it.
        QImage composed = Blank(width_, height_, KitColorToRgb(BkColor == clNone ? clWindow : BkColor));
        {
            // The inner block ends the painter before single pixels are written to the same image.
            QPainter cp(&composed);
            cp.drawImage(0, 0, image);
        }
        if (BlendColor != clNone) {
            const QRgb blend = KitColorToRgb(BlendColor);
            for (int yy = 0; yy < height_; ++yy)
                for (int xx = 0; xx < width_; ++xx) {
                    const bool odd = ((xx + yy) & 1) != 0;
                    // In each 2 by 2 block style 1 covers the two pixels with an odd coordinate
                    // sum, and style 0 covers three, leaving only the one where both coordinates
                    // are even.
                    const bool cover = DrawingStyle == 1 ? odd : !(xx % 2 == 0 && yy % 2 == 0);
                    if (cover) composed.setPixel(xx, yy, blend);
                }
        }
        image = composed;
    }
    p.drawImage(QPoint(x, y), image);
}

void TKitImageListItem::Assign(const TKitListItem& source) {
    if (const auto* other = dynamic_cast<const TKitImageListItem*>(&source)) {
        BeginUpdate();
        allocBy_ = other->allocBy_;
        masked_ = other->masked_;
        width_ = other->width_;
        height_ = other->height_;
        count_ = other->count_;
        // QImage shares its pixels until one side is written to, so this copy is cheap and later
        // edits do not reach the other item.
        strip_ = other->strip_;
        mask_ = other->mask_;
        BkColor = other->BkColor;
        BlendColor = other->BlendColor;
        DrawingStyle = other->DrawingStyle;
        EndUpdate(false);
    }
    // Runs for every kind of source, after the image fields have been taken over.
    TKitListItem::Assign(source);
}

// The order of the fields is the stream format and must match ReadPayload.
void TKitImageListItem::WritePayload(TKitStreamWriter& w, bool compressed) const {
    w.WriteInt32(height_);
    w.WriteInt32(width_);
    w.WriteInt32(allocBy_);
    w.WriteByte(masked_ ? 1 : 0);
    w.WriteInt32(count_);
    // An empty list ends after its count, and the reader likewise expects no bitmaps then.
    if (count_ <= 0) return;
    // Writes only the images in use, so spare capacity does not reach the stream.
    KitWriteBitmapPayload(w, strip_.copy(0, 0, count_ * width_, height_), compressed, PixelFormat());
    if (masked_)
        KitWriteBitmapPayload(w, mask_.copy(0, 0, count_ * width_, height_), compressed, TKitSavePixelFormat::spfMono);
}

// Reads into local variables and stores them only after all checks have passed, so a damaged
// stream raises an error and leaves the item's own fields unchanged.
void TKitImageListItem::ReadPayload(TKitStreamReader& r, bool, bool compressed) {
    const int32_t height = r.ReadInt32();
    const int32_t width = r.ReadInt32();
    const int32_t allocBy = r.ReadInt32();
    const bool masked = r.ReadByte() != 0;
    const int32_t count = r.ReadInt32();
    // The product is formed in 64 bits because count and width come from the stream and could
    // overflow an int. Once it is within the limit, the int products below cannot overflow.
    if (height < 1 || width < 1 || allocBy < 1 || count < 0 || height > kKitMaxStripWidth ||
        width > kKitMaxStripWidth || int64_t(count) * width > kKitMaxStripWidth)
        throw EKitReadError(kKitInvalidImageSize);
    QImage strip, mask;
    if (count > 0) {
        strip = KitReadBitmapPayload(r, compressed);
        // A wider strip is accepted as spare room; a narrower one would leave counted images
        // without pixels.
        if (strip.height() != height || strip.width() < count * width) throw EKitReadError(kKitInvalidImageSize);
        if (masked) {
            mask = KitReadBitmapPayload(r, compressed);
            if (mask.height() != height || mask.width() < count * width) throw EKitReadError(kKitInvalidImageSize);
        }
    }
    height_ = height;
    width_ = width;
    allocBy_ = allocBy;
    masked_ = masked;
    count_ = count;
    strip_ = strip;
    mask_ = mask;
}

// ---- TKitImageList

TKitImageList::TKitImageList(QObject* owner)
    : TKitCustomImageList(lkImageList, [] { return new TKitImageListItem(); }, owner) {}

// Gives null for an item of another type, so callers test the result before using it.
TKitImageListItem* TKitImageList::List(int list) const { return dynamic_cast<TKitImageListItem*>(Items(list)); }

TRect TKitImageList::ImageRect(int list, int image) const {
    const TKitImageListItem* item = List(list);
    return item ? item->ImageRect(image) : TRect{};
}

int TKitImageList::ListDimension(int list, int which) const {
    const TKitImageListItem* item = List(list);
    if (!item) return 0;
    return which == 0 ? item->Width() : item->Height();
}

int TKitImageList::ImageCount(int list) const {
    const TKitImageListItem* item = List(list);
    // The -1 tells a missing list from an empty one; IsValidImage refuses every index for both.
    return item ? item->Count() : -1;
}

QImage TKitImageList::GetBitmap(int list, int image) const {
    const TKitImageListItem* item = List(list);
    return item ? item->Image(image) : QImage();
}

bool TKitImageList::IsMasked(int list) const {
    const TKitImageListItem* item = List(list);
    return item && item->Masked();
}

QRgb TKitImageList::TransparentColor(int list, int image) const {
    const TKitImageListItem* item = List(list);
    return item ? item->TransparentColor(image) : qRgb(255, 255, 255);
}

QRgb TKitImageList::PixelAt(QPoint point, int list, int image) const {
    const QImage bitmap = GetBitmap(list, image);
    // A missing image and a point outside it both give black, which a caller cannot tell from a
    // black pixel.
    if (bitmap.isNull() || !bitmap.rect().contains(point)) return qRgb(0, 0, 0);
    return bitmap.pixel(point) | 0xFF000000u;
}

void TKitImageList::Draw(QPainter& p, int x, int y, int list, int image) const {
    if (const TKitImageListItem* item = List(list)) item->DrawImage(p, x, y, image);
}

TRect TKitImageList::DrawInRect(QPainter& p, const TRect& r, int list, int image, unsigned flags) const {
    const TKitImageListItem* item = List(list);
    // Nothing is drawn for an invalid image, and r comes back unchanged.
    if (!item || !IsValidImage(list, image)) return r;
    const QImage bitmap = item->Image(image);
    // A masked list passes its mask and no key colour; otherwise the bottom-left pixel of the
    // image serves as the key.
    if (item->Masked()) {
        const QImage mask = item->MaskImage(image);
        return KitPlaceBitmap(p, r, bitmap, &mask, clNone, flags | kpMasked);
    }
    return KitPlaceBitmap(p, r, bitmap, nullptr, KitRgbToColor(item->TransparentColor(image)), flags);
}

TRect TKitImageList::DrawClipped(QPainter& p, const TRect& r, TColor color, QPoint offset, int list, int image,
                                 unsigned flags) const {
    const TKitImageListItem* item = List(list);
    if (!item || !IsValidImage(list, image)) return r;
    const QImage bitmap = item->Image(image);
    if (item->Masked()) {
        const QImage mask = item->MaskImage(image);
        return KitPlaceBitmap(p, r, bitmap, &mask, clNone, flags | kpMasked | kpClip, TRect{}, offset);
    }
    // Unlike DrawInRect, an unmasked image is keyed here by the caller's colour and not by its own
    // corner pixel.
    return KitPlaceBitmap(p, r, bitmap, nullptr, color, flags | kpClip, TRect{}, offset);
}

}  // namespace nemrix
