#include "uikit/KitBitmapList.h"

#include <stdexcept>

namespace nemrix {

const QImage& TKitBitmapList::Bitmap(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("TKitBitmapList: list index out of bounds");
    return bitmaps_[static_cast<std::size_t>(index)];
}

QSize TKitBitmapList::ImageSize() const { return bitmaps_.empty() ? QSize(0, 0) : bitmaps_.front().size(); }

}  // namespace nemrix
