#pragma once
// What the kit's image combo and image list box share about their items: the options, the image
// number of an item (its place in the list, or the number after the delimiter, or the default
// image), its caption (the text before the delimiter), and the images of any kit image list.
#include <QChar>
#include <QImage>
#include <QString>

namespace nemrix {

class TKitCustomImageList;

enum : unsigned {
    lboImageListOrder = 0x1,     // item i shows image i
    lboCheckImageNr = 0x2,       // the caption is the text before the delimiter
    lboCalcHeight = 0x4,         // every item is measured
    lboTransparentImages = 0x8,  // images drawn with their key colour see-through
};
using TKitImageBoxOptions = unsigned;

// The number of images an item can show: every bitmap of a TKitBitmapList, the images of list
// listIndex of any other image list; 0 without a list.
int KitImageCountOf(const TKitCustomImageList* images, int listIndex);
// The image of number image (a null image outside the list).
QImage KitImageOf(const TKitCustomImageList* images, int listIndex, int image);

// The image number of item `item` with text `text` (-1: none). In item order: the item's own
// number while it lies below the item and image counts. Otherwise the text after the first
// delimiter, at most 255 characters of it, as a number (-1 when it is not one; the caller checks
// the number against the images), or the default item without a delimiter.
int KitItemImageIndex(const QString& text, int item, int itemCount, int imageCount, TKitImageBoxOptions options,
                      QChar delimiter, int defaultItem);
// The caption: with lboCheckImageNr the text before the first delimiter, else the whole text.
QString KitItemCaption(const QString& text, TKitImageBoxOptions options, QChar delimiter);

}  // namespace nemrix
