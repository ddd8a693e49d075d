/*
 * Decides which image and caption an item shows, and reads images from either kind of list.
 * KitItemImageIndex may return a number beyond the list; KitImageOf answers that with a null
 * image.
 */
#include "uikit/KitImageItems.h"

#include "uikit/KitBitmapList.h"
#include "uikit/KitImageList.h"

namespace nemrix {

int KitImageCountOf(const TKitCustomImageList* images, int listIndex) {
    if (images == nullptr) return 0;
    if (const auto* bitmaps = dynamic_cast<const TKitBitmapList*>(images)) return bitmaps->Count();
    // A missing list reports -1, which becomes 0 here.
    return std::max(0, images->ImageCount(listIndex));
}

QImage KitImageOf(const TKitCustomImageList* images, int listIndex, int image) {
    // This check also covers a null list, whose count is 0, before images is dereferenced below.
    if (image < 0 || image >= KitImageCountOf(images, listIndex)) return QImage();
    if (const auto* bitmaps = dynamic_cast<const TKitBitmapList*>(images)) return bitmaps->Bitmap(image);
    return images->GetBitmap(listIndex, image);
}

int KitItemImageIndex(const QString& text, int item, int itemCount, int imageCount, TKitImageBoxOptions options,
                      QChar delimiter, int defaultItem) {
    if (imageCount <= 0) return -1;
    if (options & lboImageListOrder) return item >= 0 && item < itemCount && item < imageCount ? item : -1;
    const qsizetype at = text.indexOf(delimiter);
    // With delimiter ';' the text "Open;3" gives 3, while "Open" gives the default item.
    if (at < 0) return defaultItem != -1 ? defaultItem : -1;
    // Leading blanks are allowed as the platform's number conversion allows them.
    const QString number = text.mid(at + 1, 255);
    qsizetype start = 0;
    while (start < number.size() && number[start] == QLatin1Char(' ')) ++start;
    bool ok = false;
    // Empty or non-numeric text clears ok and so yields -1.
    const int value = number.mid(start).toInt(&ok);
    return ok ? value : -1;
}

QString KitItemCaption(const QString& text, TKitImageBoxOptions options, QChar delimiter) {
    if (!(options & lboCheckImageNr)) return text;
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? text : text.left(at);
}

}  // namespace nemrix
