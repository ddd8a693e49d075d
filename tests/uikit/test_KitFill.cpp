// Bitmap effect routines, shape fills and fill objects.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "uikit/KitBmp.h"
#include "uikit/KitFillObject.h"

using namespace nemrix;

namespace {

// Runs the bitmap routines and the fill object on small images and compares single pixels with
// values worked out by hand. The bitmap tests pass a source, a rectangle and an origin and read
// the target image. The fill tests configure one object, let it paint through a QPainter on a
// QImage, end the painter and then read the pixels. Colours handed to the fill object hold red in
// the lowest byte, whereas pixels are read as QRgb, so 0x0000FF there is expected as qRgb(255, 0,
// 0).
QImage Pixels(QImage::Format format, std::initializer_list<QRgb> colors) {
    QImage image(int(colors.size()), 1, format);
    int x = 0;
    for (QRgb c : colors) image.setPixel(x++, 0, c);
    return image;
}

}  // namespace

TEST(KitBmp, GreyInvertBrighten) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        const QImage source = Pixels(format, {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(200, 50, 10)});
        QImage grey;
        // The target starts as a null image, so the routine has to create it, in the format of the
        // source.
        GrayBitmap(grey, Rect(0, 0, 3, 1), source, QPoint(0, 0));
        EXPECT_EQ(grey.format(), format);
        // Green weighs far more than blue: 255 * 0.11 = 28.05 gives 28 and 255 * 0.59 = 150.45
        // gives 150, both cut down to whole numbers.
        EXPECT_EQ(grey.pixel(0, 0), qRgb(28, 28, 28));
        EXPECT_EQ(grey.pixel(1, 0), qRgb(150, 150, 150));
        QImage inverted;
        InvertBitmap(inverted, Rect(0, 0, 3, 1), source, QPoint(0, 0));
        EXPECT_EQ(inverted.pixel(2, 0), qRgb(55, 205, 245));
        QImage up, down;
        // Channels are clamped, not wrapped: 200 + 100 stops at 255, while 50 - 100 and 10 - 100
        // stop at 0.
        BrightenBitmap(up, Rect(0, 0, 3, 1), source, QPoint(0, 0), 100);
        BrightenBitmap(down, Rect(0, 0, 3, 1), source, QPoint(0, 0), -100);
        EXPECT_EQ(up.pixel(2, 0), qRgb(255, 150, 110));
        EXPECT_EQ(down.pixel(2, 0), qRgb(100, 0, 0));
    }
}

TEST(KitBmp, FlipsWorkInPlaceAndTwiceGiveBack) {
    QImage image(3, 2, QImage::Format_RGB32);
    // Red follows the column and green the row, so the six pixels all differ and a misplaced one
    // is noticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(x * 50, y * 50, 7));
    const QImage original = image;
    // Source and target are the same image, so a pixel must not be overwritten before its mirror
    // partner has been read. With three columns, 0 and 2 change places and column 1 stays.
    FlipBitmapHorizontal(image, Rect(0, 0, 3, 2), image, QPoint(0, 0));
    EXPECT_EQ(image.pixel(0, 1), original.pixel(2, 1));
    EXPECT_EQ(image.pixel(1, 0), original.pixel(1, 0));
    FlipBitmapHorizontal(image, Rect(0, 0, 3, 2), image, QPoint(0, 0));
    EXPECT_EQ(image, original);
    // A single row has no partner to swap with and must come through a vertical flip unchanged.
    QImage row = original.copy(0, 0, 3, 1);
    FlipBitmapVertical(row, Rect(0, 0, 3, 1), row, QPoint(0, 0));
    EXPECT_EQ(row, original.copy(0, 0, 3, 1));
    FlipBitmapVertical(image, Rect(0, 0, 3, 2), image, QPoint(0, 0));
    EXPECT_EQ(image.pixel(0, 0), original.pixel(0, 1));
}

TEST(KitBmp, OtherFormatsAreCopiedAndTheBlendNamesTheBitmap) {
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorCount(2);
    indexed.setColor(0, qRgb(1, 2, 3));
    indexed.setColor(1, qRgb(4, 5, 6));
    indexed.fill(1);
    QImage target;
    // An indexed pixel is a palette index and not a colour. The routine passes such an image
    // through as it is instead of inverting it.
    InvertBitmap(target, Rect(0, 0, 2, 2), indexed, QPoint(0, 0));
    EXPECT_EQ(target, indexed);
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(100, 100, 100));
    try {
        // Only the second source is indexed, so the message has to name that one and not the first
        // source or the target.
        BlendBitmaps(rgb, indexed, Rect(0, 0, 2, 2), QPoint(0, 0), 0.5, rgb, QPoint(0, 0));
        FAIL();
    } catch (const EKitWrongPixelFormat& e) {
        EXPECT_STREQ(e.what(), "Wrong PixelFormat in Source 2 bitmap!");
    }
    QImage white(2, 2, QImage::Format_RGB32);
    white.fill(qRgb(200, 200, 200));
    QImage out(2, 2, QImage::Format_RGB32);
    BlendBitmaps(rgb, white, Rect(0, 0, 2, 2), QPoint(0, 0), 0.25, out, QPoint(0, 0));
    EXPECT_EQ(out.pixel(1, 1), qRgb(175, 175, 175));  // 200 + (100 - 200) * 0.25
    // The factor is the share of the first source: at 1.0 nothing of the white image is left.
    BlendBitmaps(rgb, white, Rect(0, 0, 2, 2), QPoint(0, 0), 1.0, out, QPoint(0, 0));
    EXPECT_EQ(out.pixel(0, 0), qRgb(100, 100, 100));
}

TEST(KitFillObject, EmptyBitmapFillsTheBackgroundOnlyWithFillInner) {
    TKitFillObject fill;
    fill.SetStyle(TKitFillStyle::sfBitmap);
    fill.SetTileMode(TKitTileMode::tmNone);
    fill.SetAlignment(TKitAlignment::agCenter);
    for (bool inner : {true, false}) {
        // foGrUseBitmap stays set in both rounds, so the different result comes from foFillInner
        // alone. The return value is false either way, because no bitmap was set.
        fill.SetOptions(inner ? (foFillInner | foGrUseBitmap) : foGrUseBitmap);
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        EXPECT_FALSE(fill.FillArea(p, Rect(0, 0, 10, 10), QPoint(), 0x00FF00));
        p.end();
        EXPECT_EQ(image.pixel(5, 5), inner ? qRgb(0, 255, 0) : qRgb(255, 255, 255));
    }
}

TEST(KitFillObject, OffsetsNotifyOnlyWhereTheyMatter) {
    TKitFillObject fill;
    int changes = 0;
    fill.OnChange = [&](QObject*) { ++changes; };
    fill.SetStyle(TKitFillStyle::sfBitmap);  // tiled by default
    // Cleared because the setup above may already have counted.
    changes = 0;
    fill.SetOffset(0, 5);
    EXPECT_EQ(changes, 0);
    fill.SetTileMode(TKitTileMode::tmNone);
    // Counts the second change after the tile mode. The value is 6 and not 5 again, so it differs
    // from the offset stored while tiling.
    fill.SetOffset(0, 6);
    EXPECT_EQ(changes, 2);
    fill.Gradient()->SetColor(0x123456);  // a nested change reaches the owner
    EXPECT_EQ(changes, 3);
}

TEST(KitFillObject, HatchShowsTheControlColourAndTransparency) {
    TKitFillObject fill;
    fill.SetStyle(TKitFillStyle::sfBrush);
    fill.SetBrush({0x000000, Qt::DiagCrossPattern});
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    fill.FillArea(p, Rect(0, 0, 16, 16), QPoint(), 0x0000FF);
    p.end();
    int red = 0, black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            red += image.pixel(x, y) == qRgb(255, 0, 0);
            black += image.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, 0);
    // 16 * 16 = 256 pixels: lines and gaps together cover the whole area, with no white left and
    // no blended shades.
    EXPECT_EQ(red + black, 256);

    TKitFillObject centred;
    centred.SetStyle(TKitFillStyle::sfBitmap);
    centred.SetTileMode(TKitTileMode::tmCenter);
    centred.SetOptions(0);
    // A centred picture need not cover the area, so without foFillInner the background can show
    // through.
    EXPECT_TRUE(centred.IsTransparentFill());
    centred.SetOptions(foFillInner);
    EXPECT_FALSE(centred.IsTransparentFill());
    EXPECT_EQ(centred.GetDescription(), "{Bitmap}");
}

TEST(KitFillObject, GradientAndTiles) {
    TKitFillObject fill;
    fill.SetStyle(TKitFillStyle::sfGradient);
    QImage image(10, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    EXPECT_TRUE(fill.FillArea(p, Rect(0, 0, 10, 32), QPoint(), clWhite));
    p.end();
    EXPECT_EQ(image.pixel(5, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 31), qRgb(0, 0, 0));

    QImage tile(3, 3, QImage::Format_RGB32);
    tile.fill(qRgb(9, 9, 9));
    fill.SetStyle(TKitFillStyle::sfBitmap);
    fill.SetBitmap(tile);
    QImage tiled(10, 10, QImage::Format_RGB32);
    tiled.fill(Qt::white);
    QPainter tp(&tiled);
    // Three tiles of 3 pixels reach to 9, past the 8 pixel rectangle. Pixel (7, 7) belongs to the
    // third tile, and (8, 8) would too if the fill were not clipped.
    fill.FillArea(tp, Rect(0, 0, 8, 8), QPoint(), clWhite);
    tp.end();
    EXPECT_EQ(tiled.pixel(7, 7), qRgb(9, 9, 9));
    EXPECT_EQ(tiled.pixel(8, 8), qRgb(255, 255, 255));  // clipped to the rectangle
}
