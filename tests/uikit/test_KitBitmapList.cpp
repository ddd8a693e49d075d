// The bitmap list as container, image list and the property dialog's picture list.
#include <gtest/gtest.h>

#include <stdexcept>

#include "uikit/KitBitmapList.h"

using namespace nemrix;

namespace {

QImage Picture(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace

TEST(KitBitmapList, AnEmptyBitmapWritesNoDataAndNoPayload) {
    TKitBitmapListItem item;
    TKitStreamWriter w;
    item.SaveToStream(w);
    EXPECT_EQ(w.Data(), TKitBytes{0});
    item.SetBitmap(Picture(2, 2, qRgb(1, 2, 3)));
    TKitStreamWriter full;
    item.SaveToStream(full);
    EXPECT_EQ(full.Data()[0], TKitListItem::ifData);
}

TEST(KitBitmapList, PicturesByIndexAndAsImageList) {
    TKitBitmapList list;
    EXPECT_EQ(list.ImageSize(), QSize(0, 0));
    list.Add(Picture(25, 25, qRgb(10, 20, 30)));
    list.Add(Picture(25, 25, qRgb(40, 50, 60)));
    list.Add();  // an empty item
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ImageSize(), QSize(25, 25));
    EXPECT_EQ(list.Bitmap(1).pixel(0, 0), qRgb(40, 50, 60));
    EXPECT_THROW(list.Bitmap(3), std::out_of_range);
    EXPECT_EQ(list.ImageCount(0), 1);
    EXPECT_EQ(list.ImageCount(2), 0);
    EXPECT_FALSE(list.IsValidImage(2, 0));
    EXPECT_EQ(list.ListDimension(9, 0), 0);
    EXPECT_EQ(list.TransparentColor(9, 0), qRgb(255, 255, 255));
    EXPECT_EQ(list.ImageRect(0, 5), Rect(0, 0, 25, 25));

    const TKitBytes bytes = list.SaveToBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("\x08KitBML30"));
    TKitBitmapList copy;
    copy.LoadFromBytes(bytes);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Bitmap(0).pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_TRUE(copy.Bitmap(2).isNull());
    EXPECT_EQ(copy.SaveToBytes(), bytes);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
