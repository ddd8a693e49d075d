// The background effect and alpha objects.
#include <gtest/gtest.h>

#include <QImage>

#include "uikit/KitBitmapEffectObject.h"

using namespace nemrix;

// Checks when the two background objects count as active, how they describe themselves and what
// they do to the pixels of a small image. The effect object changes a bitmap in place and, when
// buffered, keeps the result and paints it over later bitmaps until a property changes. The alpha
// object mixes a bitmap with its fill by a strength, and its fill follows the image list it is
// linked to.
TEST(KitBitmapEffect, DescriptionsAndActivity) {
    TKitBitmapEffectObject fx;
    EXPECT_EQ(fx.GetDescription(), "{Disabled}");
    EXPECT_FALSE(fx.IsEffectActive());
    fx.SetBrightness(50);
    EXPECT_EQ(fx.GetDescription(), "{B}");
    EXPECT_TRUE(fx.IsEffectActive());
    fx.SetBoolProp(0, true);
    fx.SetBoolProp(3, true);
    // The parts stand in a fixed order, not in the order they were set: brightness came first but
    // is listed last.
    EXPECT_EQ(fx.GetDescription(), "{FV,INV,B}");

    TKitAlphaObject alpha;
    EXPECT_EQ(alpha.GetDescription(), "{Disabled}");
    alpha.FillObject()->SetStyle(TKitFillStyle::sfGradient);
    // At full strength the object is inactive even though a fill style is chosen, so both the
    // style and a strength below 1 matter.
    alpha.SetStrength(1.0f);
    EXPECT_FALSE(alpha.IsAlphaActive());
    alpha.SetStrength(0.5f);
    EXPECT_TRUE(alpha.IsAlphaActive());
    EXPECT_EQ(alpha.GetDescription(), "{Enabled (grad), strength: 0.500}");
}

TEST(KitBitmapEffect, BufferIsReusedUntilAChange) {
    TKitBitmapEffectObject fx;
    fx.SetBoolProp(3, true);  // invert
    fx.SetBoolProp(4, true);  // buffered
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(10, 20, 30));
    fx.ApplyEffects(bitmap);
    // Inverting takes each channel from 255: 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225.
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(245, 235, 225));
    EXPECT_TRUE(fx.BufferValid());
    QImage other(2, 2, QImage::Format_RGB32);
    // Black would turn white if the effect ran again, so the result below can come from nothing
    // but the buffer.
    other.fill(qRgb(0, 0, 0));
    fx.ApplyEffects(other);  // the buffer is drawn, not the effect
    EXPECT_EQ(other.pixel(1, 1), qRgb(245, 235, 225));
    // Any cached result is stale once a property differs, so the setter drops the buffer and the
    // next call computes again.
    fx.SetBrightness(5);
    EXPECT_FALSE(fx.BufferValid());
    fx.ApplyEffects(other);
    // The order of the steps shows here: 245 inverted is 10, plus 5 is 15. Brightening first would
    // give 250 and then 5.
    EXPECT_EQ(other.pixel(1, 1), qRgb(15, 25, 35));  // the buffer's copy inverted again, brightened
}

TEST(KitBitmapEffect, AlphaBlendsTheFillWithTheStrength) {
    TKitAlphaObject alpha;
    alpha.FillObject()->SetStyle(TKitFillStyle::sfBrush);
    alpha.FillObject()->SetBrush({0x000000, Qt::SolidPattern});
    alpha.SetStrength(0.5f);
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(200, 100, 50));
    alpha.BlendAlpha(bitmap);
    // Half of the picture and half of the black fill: 200 * 0.5 + 0 * 0.5 = 100, and likewise 50
    // and 25.
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(100, 50, 25));

    TKitImageList list;  // a list without the chosen image leaves the list bitmap empty
    alpha.SetImageList(&list);
    EXPECT_TRUE(alpha.FillObject()->ListBitmap().isNull());
    auto* item = static_cast<TKitImageListItem*>(list.Add());
    QImage strip(16, 16, QImage::Format_RGB32);
    strip.fill(qRgb(1, 2, 3));
    // The image is added after the list was linked, so the fill can see it just through the list's
    // change notification, with no second SetImageList.
    item->AddImage(strip);
    EXPECT_EQ(alpha.FillObject()->ListBitmap().pixel(0, 0), qRgb(1, 2, 3));  // the change link updated it
}
