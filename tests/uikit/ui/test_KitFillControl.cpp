// The fill control: blank and see-through without a fill, opaque at once with a gradient, the
// slider knob's bevelled gradient in pixels, the image-list bitmap and the caption over the fill.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "uikit/KitBevel.h"
#include "uikit/KitCaption.h"
#include "uikit/KitFillObject.h"
#include "uikit/KitGradient.h"
#include "uikit/KitImageList.h"
#include "uikit/ui/KitFill.h"

using namespace nemrix;

namespace {

constexpr QRgb kParent = 0xFFFFFF00;

struct TFillOnParent {
    QWidget parent;
    TKitFill* fill;
    TFillOnParent() {
        parent.resize(100, 60);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(kParent));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        fill = new TKitFill(&parent);
        fill->setGeometry(10, 10, 40, 30);
    }
    QImage Shot() {
        QImage image(parent.size(), QImage::Format_RGB32);
        parent.render(&image);
        return image;
    }
};

TEST(KitFillControl, WithoutAFillItIsBlankAndSeeThrough) {
    TFillOnParent f;
    EXPECT_TRUE(f.fill->IsBlank());
    EXPECT_TRUE(f.fill->Transparent());
    const QImage shot = f.Shot();
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 50; ++x) ASSERT_EQ(shot.pixel(x, y), kParent) << x << "," << y;
    EXPECT_EQ(f.fill->PictureBuildCount(), 0);

    // A gradient makes it opaque at once: it repaints itself, the parent is not asked to.
    const int invalidations = f.fill->Invalidations(), repaints = f.fill->Repaints();
    f.fill->FillObject()->SetStyle(TKitFillStyle::sfGradient);
    EXPECT_FALSE(f.fill->Transparent());
    EXPECT_FALSE(f.fill->IsBlank());
    EXPECT_GT(f.fill->Repaints(), repaints);
    EXPECT_EQ(f.fill->Invalidations(), invalidations);
    EXPECT_NE(f.Shot().pixel(20, 20), kParent);
    // A bevel or a caption alone is enough to draw.
    f.fill->FillObject()->SetStyle(TKitFillStyle::sfNone);
    EXPECT_TRUE(f.fill->Transparent());
    f.fill->Caption()->SetCaption("M");
    EXPECT_FALSE(f.fill->IsBlank());
}

TEST(KitFillControl, SliderKnobIsABevelledVerticalGradient) {
    TFillOnParent f;
    f.fill->resize(26, 10);
    f.fill->SetRaisedBevel(2);
    f.fill->SetGradientFill(0xFFFFFF, 0x808080, true);
    EXPECT_EQ(f.fill->Bevel()->Mode(), TKitBevelMode::bmCustom);
    EXPECT_EQ(f.fill->Bevel()->StyleInner(), TKitBevelStyle::bvRaised);
    EXPECT_EQ(f.fill->Bevel()->StyleOuter(), TKitBevelStyle::bvNormal);
    const TRect inner = f.fill->Bevel()->GetInnerRect(f.fill->ClientRect());
    ASSERT_LT(inner.Top + 1, inner.Bottom - 1);
    const QImage shot = f.Shot();
    const int x = 10 + (inner.Left + inner.Right) / 2;
    const int top = qGray(shot.pixel(x, 10 + inner.Top)), bottom = qGray(shot.pixel(x, 10 + inner.Bottom - 1));
    EXPECT_GT(top, bottom);
    EXPECT_GE(top, 200);
    EXPECT_LE(bottom, 160);
    // The face is kept while nothing changes, and built again when something does.
    const int builds = f.fill->PictureBuildCount();
    f.Shot();
    EXPECT_EQ(f.fill->PictureBuildCount(), builds);
    f.fill->FillObject()->Gradient()->SetEndColor(0x000000);
    f.Shot();
    EXPECT_EQ(f.fill->PictureBuildCount(), builds + 1);
}

TEST(KitFillControl, ImageListBitmapAndCaption) {
    TFillOnParent f;
    TKitImageList list;
    auto* item = static_cast<TKitImageListItem*>(list.Add());
    item->SetWidth(4);
    item->SetHeight(4);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    item->AddImage(red);
    f.fill->FillObject()->SetStyle(TKitFillStyle::sfBitmapList);
    f.fill->FillObject()->SetTileMode(TKitTileMode::tmTile);
    f.fill->SetImageList(&list);
    ASSERT_FALSE(f.fill->FillObject()->ListBitmap().isNull());
    EXPECT_EQ(f.fill->FillObject()->ListBitmap().pixel(1, 1), 0xFFFF0000);
    EXPECT_FALSE(f.fill->Transparent());
    EXPECT_EQ(f.Shot().pixel(30, 30), 0xFFFF0000);
    f.fill->SetIndex(0, 3);  // no such image
    EXPECT_TRUE(f.fill->FillObject()->ListBitmap().isNull());

    // The caption is written over the fill.
    f.fill->FillObject()->SetStyle(TKitFillStyle::sfBrush);
    f.fill->Caption()->Font()->SetColor(clBlack);
    QFont font;
    font.setPixelSize(20);
    f.fill->Caption()->Font()->SetFont(font);
    f.fill->Caption()->SetCaption("WW");
    const QImage shot = f.Shot();
    int dark = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 50; ++x) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

}  // namespace
