// The bevel: extents by mode, style coupling, notification and painting.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "uikit/KitBevel.h"

using namespace nemrix;

namespace {

// Drives a bevel through its setters and checks what follows: the widths it claims, how often it
// notifies and which pixels it paints. The fixture loads the classic colours first, so the colour
// names used in the pixel checks have known values, and its callback counts changes. Extents are
// read from fresh bevels, while the coupling, notification and painting tests work on the shared
// member. In the painting tests the rectangle returned by PaintBevel is what remains for the
// content, and sampled pixels show which band each colour landed in.
class KitBevelTest : public ::testing::Test {
protected:
    KitBevelTest() {
        KitLoadClassicColors();
        bevel.OnChange = [this](QObject*) { ++changes; };
    }
    TKitBevel bevel;
    int changes = 0;
};

}  // namespace

// The second number can differ from the first because a shadow takes more room at the right and
// bottom than at the left and top.
TEST_F(KitBevelTest, ExtentsByMode) {
    struct Case {
        const char* name;
        std::function<void(TKitBevel&)> setup;
        int extent, rightBottom;
    };
    // Each setup runs on a new bevel, so an entry lists all it changes from the defaults, and the
    // first entry shows that the defaults claim no room.
    const Case cases[] = {
        {"none", [](TKitBevel&) {}, 0, 0},
        {"edge bottom", [](TKitBevel& b) { b.SetMode(TKitBevelMode::bmEdge); b.SetBorderSides(fsBottom); }, 2, 2},
        {"edge none", [](TKitBevel& b) { b.SetMode(TKitBevelMode::bmEdge); b.SetBorderSides(0); }, 0, 0},
        {"standard single", [](TKitBevel& b) {
             // A single line takes 1 and the inner border 2, which gives 3 on all sides.
             b.SetMode(TKitBevelMode::bmStandard);
             b.SetStandardStyle(TKitBorderStyle::lsSingle);
             b.SetBorderInnerWidth(2);
         }, 3, 3},
        {"shadow", [](TKitBevel& b) {
             // Setting the outer style also turns the inner one into a shadow. The left and top
             // then take the inner width of 1, the right and bottom 1 + 4 = 5.
             b.SetStyleOuter(TKitBevelStyle::bvShadow);
             b.SetWidthInner(1);
             b.SetWidthOuter(4);
         }, 1, 5},
        {"custom", [](TKitBevel& b) {
             // The widths set here add up to 2 + 1 + 3 + 1 = 7 but the extent is 8, so an extent
             // can't be worked out by just adding the set widths.
             b.SetStyleOuter(TKitBevelStyle::bvFrameRaised);
             b.SetWidthOuter(2);
             b.SetStyleInner(TKitBevelStyle::bvLowered);
             b.SetWidthInner(1);
             b.SetBorderWidth(3);
             b.SetBorderInnerWidth(1);
         }, 8, 8},
        {"LED display", [](TKitBevel& b) {
             b.SetStyleInner(TKitBevelStyle::bvNone);
             b.SetBorderInnerWidth(3);
             b.SetColorProp(0, clBlack);
         }, 3, 3},
        {"windows", [](TKitBevel& b) { b.SetMode(TKitBevelMode::bmWindows); }, 2, 2},
    };
    for (const Case& c : cases) {
        TKitBevel b;
        c.setup(b);
        EXPECT_EQ(b.Extent(), c.extent) << c.name;
        EXPECT_EQ(b.ExtentRightBottom(), c.rightBottom) << c.name;
    }
    // The scroll box variant shares the windows mode with the last case above but claims no room,
    // so the mode alone does not decide the extent.
    TKitScrollBoxBevel scrollBox;
    EXPECT_EQ(scrollBox.Mode(), TKitBevelMode::bmWindows);
    EXPECT_EQ(scrollBox.Extent(), 0);
}

// A shadow can't be combined with another style on the other side: choosing it for one side sets
// both, and leaving it on one side resets the other to none. Each call changes two styles but
// notifies once, after which the count is 2.
TEST_F(KitBevelTest, ShadowCouplesBothSides) {
    bevel.SetStyleOuter(TKitBevelStyle::bvShadow);
    EXPECT_EQ(bevel.StyleInner(), TKitBevelStyle::bvShadow);
    bevel.SetStyleInner(TKitBevelStyle::bvLowered);
    EXPECT_EQ(bevel.StyleOuter(), TKitBevelStyle::bvNone);
    EXPECT_EQ(changes, 2);
    bevel.SetStyleInner(TKitBevelStyle::bvLowered);  // unchanged: nothing
    EXPECT_EQ(changes, 2);
}

// A style set outside standard mode has no visible effect, so it stays silent. The mode change is
// the first notification and the style change made in standard mode the second.
TEST_F(KitBevelTest, StandardStyleNotifiesOnlyInStandardMode) {
    bevel.SetStandardStyle(TKitBorderStyle::lsRaised);
    EXPECT_EQ(changes, 0);
    bevel.SetMode(TKitBevelMode::bmStandard);
    EXPECT_EQ(bevel.Extent(), 2);
    bevel.SetStandardStyle(TKitBorderStyle::lsSingle);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bevel.Extent(), 1);
    EXPECT_EQ(bevel.GetDescription(), "{Standard style}");

    TKitBevel copy;
    int copyChanges = 0;
    // The callback is set before Assign to show that taking over mode and style together notifies
    // once and that the target keeps its own callback.
    copy.OnChange = [&](QObject*) { ++copyChanges; };
    copy.Assign(&bevel);
    EXPECT_EQ(copy.Mode(), TKitBevelMode::bmStandard);
    EXPECT_EQ(copy.StandardStyle(), TKitBorderStyle::lsSingle);
    EXPECT_EQ(copy.Extent(), 1);
    EXPECT_EQ(copyChanges, 1);
}

TEST_F(KitBevelTest, NothingIsPaintedWithoutAnExtent) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    EXPECT_EQ(bevel.PaintBevel(p, Rect(0, 0, 10, 10), false), Rect(0, 0, 10, 10));
    // Ending the painter first makes sure that all drawing has reached the image before its pixels
    // are read.
    p.end();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(KitBevelTest, AnEdgeOnTheBottomFillsTheOtherBands) {
    bevel.SetMode(TKitBevelMode::bmEdge);
    bevel.SetBorderSides(fsBottom);
    // Both runs start from a white image, so a white band means that it was left alone and a green
    // one that the painter's brush filled it.
    for (bool transparent : {false, true}) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // The bands are filled with the brush the painter has at the time of the call, so it must
        // be set before PaintBevel.
        p.setBrush(QColor(0, 255, 0));
        const TRect inner = bevel.PaintBevel(p, Rect(0, 0, 10, 10), transparent);
        p.end();
        // The two rectangles differ on purpose. Painting gives up room just on the side that has
        // an edge, here 2 rows at the bottom, while GetInnerRect takes the extent of 2 off all
        // four sides.
        EXPECT_EQ(inner, Rect(0, 0, 10, 8));
        EXPECT_EQ(bevel.GetInnerRect(Rect(0, 0, 10, 10)), Rect(2, 2, 8, 8));
        EXPECT_EQ(image.pixel(5, 9), KitColorToRgb(clBtnHighlight));  // etched: the light line below
        EXPECT_EQ(image.pixel(5, 8), KitColorToRgb(clBtnShadow));
        const QRgb band = transparent ? qRgb(255, 255, 255) : qRgb(0, 255, 0);
        EXPECT_EQ(image.pixel(0, 5), band) << transparent;
        EXPECT_EQ(image.pixel(9, 5), band) << transparent;
        EXPECT_EQ(image.pixel(5, 1), band) << transparent;
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    }
}

TEST_F(KitBevelTest, TheBorderBandIsDrawnInTheBorderColour) {
    bevel.SetStyleOuter(TKitBevelStyle::bvRaised);
    bevel.SetBorderWidth(2);
    // A TColor holds red in its lowest byte, so 0x0000FF is red and is compared below with
    // qRgb(255, 0, 0).
    bevel.SetColorProp(0, 0x0000FF);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const TRect inner = bevel.PaintBevel(p, Rect(0, 0, 10, 10), false);
    p.end();
    // The raised edge takes 1 pixel and the border 2, so the content starts at 3. Along row 5,
    // column 0 is the light edge, columns 1 and 2 are the border and column 3 is untouched.
    EXPECT_EQ(inner, Rect(3, 3, 7, 7));
    EXPECT_EQ(image.pixel(1, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 5), KitColorToRgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(3, 5), qRgb(255, 255, 255));
}
