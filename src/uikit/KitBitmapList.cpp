#include "uikit/KitBitmapList.h"

#include <stdexcept>

namespace nemrix {

TKitBitmapListItem::TKitBitmapListItem(QObject* owner) : TKitListItem(owner) {}

void TKitBitmapListItem::SetBitmap(const QImage& bitmap) {
    bitmap_ = bitmap;
    NotifyChanged();
}

void TKitBitmapListItem::Clear() {
    bitmap_ = QImage();
    NotifyChanged();
}

void TKitBitmapListItem::Assign(const TKitListItem& source) {
    if (const auto* other = dynamic_cast<const TKitBitmapListItem*>(&source)) bitmap_ = other->bitmap_;
    TKitListItem::Assign(source);
}

void TKitBitmapListItem::WritePayload(TKitStreamWriter& w, bool compressed) const {
    if (!bitmap_.isNull()) KitWriteBitmapPayload(w, bitmap_, compressed, PixelFormat());
}

void TKitBitmapListItem::ReadPayload(TKitStreamReader& r, bool data, bool compressed) {
    bitmap_ = data ? KitReadBitmapPayload(r, compressed) : QImage();
}

TKitBitmapList::TKitBitmapList(QObject* owner)
    : TKitCustomImageList(lkBitmapList, [] { return new TKitBitmapListItem(); }, owner) {}

void TKitBitmapList::Add(const QImage& bitmap) {
    auto* item = new TKitBitmapListItem();
    item->SetBitmap(bitmap);
    item->SetPixelFormat(defaultPixelFormat_);
    item->SetCompressed(DefaultCompressed());
    TKitCustomContainer::Add(item);
}

TKitBitmapListItem* TKitBitmapList::Item(int index) const { return dynamic_cast<TKitBitmapListItem*>(Items(index)); }

const QImage& TKitBitmapList::Bitmap(int index) const {
    const TKitBitmapListItem* item = Item(index);
    if (item == nullptr) throw std::out_of_range("Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(index) + ")");
    return item->Bitmap();
}

QSize TKitBitmapList::ImageSize() const {
    const TKitBitmapListItem* first = Item(0);
    return first ? first->Bitmap().size() : QSize(0, 0);
}

TRect TKitBitmapList::ImageRect(int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    return item ? Rect(0, 0, item->Bitmap().width(), item->Bitmap().height()) : TRect{};
}

int TKitBitmapList::ListDimension(int list, int which) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr) return 0;
    if (which == 0) return item->Bitmap().width();
    if (which == 1) return item->Bitmap().height();
    return 0;
}

int TKitBitmapList::ImageCount(int list) const {
    const TKitBitmapListItem* item = Item(list);
    return item && !item->IsEmpty() ? 1 : 0;
}

QImage TKitBitmapList::GetBitmap(int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    return item ? item->Bitmap() : QImage();
}

QRgb TKitBitmapList::TransparentColor(int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    return item && !item->IsEmpty() ? KitTransparentColor(item->Bitmap()) : qRgb(255, 255, 255);
}

QRgb TKitBitmapList::PixelAt(QPoint point, int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr || !item->Bitmap().rect().contains(point)) return qRgb(255, 255, 255);
    return item->Bitmap().pixel(point) | 0xFF000000u;
}

void TKitBitmapList::Draw(QPainter& p, int x, int y, int list, int) const {
    if (const TKitBitmapListItem* item = Item(list)) p.drawImage(QPoint(x, y), item->Bitmap());
}

TRect TKitBitmapList::DrawInRect(QPainter& p, const TRect& r, int list, int image, unsigned flags) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr || item->IsEmpty()) return r;
    return KitPlaceBitmap(p, r, item->Bitmap(), nullptr, KitRgbToColor(TransparentColor(list, image)), flags);
}

TRect TKitBitmapList::DrawClipped(QPainter& p, const TRect& r, TColor color, QPoint offset, int list, int,
                                  unsigned flags) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr || item->IsEmpty()) return r;
    return KitPlaceBitmap(p, r, item->Bitmap(), nullptr, color, flags | kpClip, TRect{}, offset);
}

}  // namespace nemrix
