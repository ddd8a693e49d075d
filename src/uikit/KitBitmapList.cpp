/*
 * Bitmap items that load their picture on demand, and the list that presents each item as an image
 * list of one picture. Readers go through TKitBitmapListItem::Bitmap(), which calls LoadFromSource
 * while the held image is null; that method asks the container for its source kind and file names
 * and fills the mutable bitmap_. The list's measuring and drawing methods find an item by list
 * index, and the image index has no effect on the result. Writing a payload uses bitmap_ directly
 * and so triggers no load.
 */
#include "uikit/KitBitmapList.h"

#include <QFileInfo>

#include <stdexcept>

#include "uikit/KitStringList.h"
#include "uikit/KitUtils.h"
#include "platform/FileName.h"

namespace nemrix {

TKitBitmapListItem::TKitBitmapListItem(QObject* owner) : TKitListItem(owner) {}

const QImage& TKitBitmapListItem::Bitmap() const {
    // loading_ keeps a nested call, made while the source is being read, from starting a second
    // load. A failed load leaves bitmap_ null, so the next call tries again.
    if (bitmap_.isNull() && !loading_) LoadFromSource();
    return bitmap_;
}

std::string TKitBitmapListItem::NumberedFileName() const {
    const TKitCustomContainer* c = Container();
    const std::string& file = c->FileName();
    std::string folder;
    if (c->FilePrefix() == TKitPathPrefix::ppFixed) {
        const size_t slash = file.find_last_of('/');
        // The slash is kept: with ppFixed, "res/toolbar.x" and identifier 101 give the folder
        // "res/" and the file "res/too101.bmp". A name without a slash gives an empty folder.
        folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    } else {
        folder = KitPathPrefix(c->FilePrefix(), true);
    }
    return folder + KitExtractFileName(file).substr(0, 3) + std::to_string(Ident()) + KitListExtension(lkBitmapList, true);
}

void TKitBitmapListItem::LoadFromSource() const {
    const TKitCustomContainer* c = Container();
    // Nothing is read until container and item are both past loading and out of design mode. The
    // null test comes first because the others use c.
    if (c == nullptr || c->IsDesigning() || c->IsLoading() || IsDesigning() || IsLoading()) return;
    loading_ = true;
    try {
        switch (c->SourceKind()) {
            case 1: {  // one item of a kit list file
                // Reading into a scratch item takes over the picture alone; the other fields of
                // this item stay as they are.
                TKitBitmapListItem scratch;
                LoadListItem(c->FullFileName(), lkBitmapList, Ident(), scratch);
                bitmap_ = scratch.bitmap_;
                break;
            }
            case 3: {  // a library: nothing is loaded from it
                const std::string library = int(c->FilePrefix()) < 2 ? c->FileName() : NumberedFileName();
                KitLoadLibraryBitmap(library, Ident(), bitmap_);
                break;
            }
            case 4: {  // a numbered bitmap file
                QFile f(PathToQ(NumberedFileName()));
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray raw = f.readAll();
                    bitmap_ = KitReadDib(TKitBytes(raw.begin(), raw.end()));
                }
                break;
            }
            default: break;  // the form, or program resources (the program has no numbered ones)
        }
    } catch (const std::exception&) {
        bitmap_ = QImage();  // a missing or malformed source leaves the item empty
    }
    loading_ = false;
}

void TKitBitmapListItem::SetBitmap(const QImage& bitmap) {
    bitmap_ = bitmap;
    NotifyChanged();
}

void TKitBitmapListItem::Clear() {
    bitmap_ = QImage();
    NotifyChanged();
}

void TKitBitmapListItem::Assign(const TKitListItem& source) {
    // Bitmap() rather than bitmap_ makes a source item that holds no picture yet fetch it first.
    // An item of another class leaves this picture unchanged.
    if (const auto* other = dynamic_cast<const TKitBitmapListItem*>(&source)) bitmap_ = other->Bitmap();
    TKitListItem::Assign(source);  // the base fields with the pixel format
}

void TKitBitmapListItem::WritePayload(TKitStreamWriter& w, bool compressed) const {
    // An empty picture writes no bytes, so ReadPayload depends on its data argument to know
    // whether a payload follows.
    if (!bitmap_.isNull()) KitWriteBitmapPayload(w, bitmap_, compressed, PixelFormat());
}

void TKitBitmapListItem::ReadPayload(TKitStreamReader& r, bool data, bool compressed) {
    bitmap_ = data ? KitReadBitmapPayload(r, compressed) : QImage();
}

TKitBitmapList::TKitBitmapList(QObject* owner)
    : TKitCustomImageList(lkBitmapList, [] { return new TKitBitmapListItem(); }, owner) {}

void TKitBitmapList::Add(const QImage& bitmap) {
    auto* item = new TKitBitmapListItem();
    // The item is completed before it enters the container, with the list's default format and
    // compression.
    item->SetBitmap(bitmap);
    item->SetPixelFormat(defaultPixelFormat_);
    item->SetCompressed(DefaultCompressed());
    TKitCustomContainer::Add(item);
}

TKitBitmapListItem* TKitBitmapList::Item(int index) const { return dynamic_cast<TKitBitmapListItem*>(Items(index)); }

const QImage& TKitBitmapList::Bitmap(int index) const {
    const TKitBitmapListItem* item = Item(index);
    if (item == nullptr) KitRaiseListIndex(index);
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
    return item && !item->Bitmap().isNull() ? 1 : 0;
}

QImage TKitBitmapList::GetBitmap(int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    return item ? item->Bitmap() : QImage();
}

QRgb TKitBitmapList::TransparentColor(int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    return item && !item->Bitmap().isNull() ? KitTransparentColor(item->Bitmap()) : qRgb(255, 255, 255);
}

QRgb TKitBitmapList::PixelAt(QPoint point, int list, int) const {
    const TKitBitmapListItem* item = Item(list);
    // A null image has an empty rectangle, so an item without a picture gives white just like a
    // point outside.
    if (item == nullptr || !item->Bitmap().rect().contains(point)) return qRgb(255, 255, 255);
    return item->Bitmap().pixel(point) | 0xFF000000u;
}

void TKitBitmapList::Draw(QPainter& p, int x, int y, int list, int) const {
    if (const TKitBitmapListItem* item = Item(list)) p.drawImage(QPoint(x, y), item->Bitmap());
}

TRect TKitBitmapList::DrawInRect(QPainter& p, const TRect& r, int list, int image, unsigned flags) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr || item->Bitmap().isNull()) return r;
    return KitPlaceBitmap(p, r, item->Bitmap(), nullptr, KitRgbToColor(TransparentColor(list, image)), flags);
}

TRect TKitBitmapList::DrawClipped(QPainter& p, const TRect& r, TColor color, QPoint offset, int list, int,
                                  unsigned flags) const {
    const TKitBitmapListItem* item = Item(list);
    if (item == nullptr || item->Bitmap().isNull()) return r;
    // The caller's color is passed here, where DrawInRect passes the picture's own transparent
    // colour, and kpClip is added to the given flags.
    return KitPlaceBitmap(p, r, item->Bitmap(), nullptr, color, flags | kpClip, TRect{}, offset);
}

}  // namespace nemrix
