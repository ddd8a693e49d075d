#pragma once
// A list of bitmaps kept with a form and handed to controls as their image list: controls refer
// to a picture by its index. The list is engine data (plain images), so property pages built
// without a display can name it too.
#include <QImage>
#include <QSize>
#include <vector>

namespace nemrix {

class TKitBitmapList {
public:
    TKitBitmapList() = default;

    int Count() const { return static_cast<int>(bitmaps_.size()); }
    // The picture at index; an index outside the list throws std::out_of_range.
    const QImage& Bitmap(int index) const;
    void Add(const QImage& bitmap) { bitmaps_.push_back(bitmap); }
    void Clear() { bitmaps_.clear(); }

    // Size of one picture as an image list sees it: that of the first picture (0 x 0 when empty).
    QSize ImageSize() const;
    int Width() const { return ImageSize().width(); }
    int Height() const { return ImageSize().height(); }

private:
    std::vector<QImage> bitmaps_;
};

}  // namespace nemrix
