// The kit's drawing routines on images, with the classic system colours pinned.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "uikit/KitDraw.h"

using namespace nemrix;

namespace {

// Draws with a QPainter on small white images and checks the result pixel by pixel, along with the
// rectangles that the routines hand back. Frames, edges and bevels shrink the rectangle passed to
// them to what is left inside, while placing a bitmap returns the area it covers. The fixture
// loads the classic colours before and after each test, because a test may replace system colours
// that are shared by all. TColor has red in the lowest byte and QRgb has it in the third, so
// 0x0000FF here equals qRgb(255, 0, 0).
constexpr QRgb kWhite = 0xFFFFFFFF;

class KitDrawTest : public ::testing::Test {
protected:
    KitDrawTest() { KitLoadClassicColors(); }
    ~KitDrawTest() override { KitLoadClassicColors(); }

    QImage Blank(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(kWhite);
        return image;
    }
    // The columns of a row that are not white.
    static std::vector<int> Painted(const QImage& image, int y) {
        // Columns come in ascending order, so the first entry is the leftmost painted pixel.
        std::vector<int> xs;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite) xs.push_back(x);
        return xs;
    }
};

}  // namespace

TEST_F(KitDrawTest, ArrowRowsAndSizes) {
    QImage image = Blank(20, 20);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&image);
        KitDrawArrow(p, 2, 3, true, true, clBlack, 4);
    }
    // An arrow of size 4 that points down starts 2 * 4 - 1 = 7 pixels wide. Each row loses one
    // pixel on both sides, so its left end moves right by one.
    const std::vector<size_t> widths{7, 5, 3, 1};
    for (int i = 0; i < 4; ++i) {
        const auto row = Painted(image, 3 + i);
        ASSERT_EQ(row.size(), widths[size_t(i)]) << i;
        EXPECT_EQ(row.front(), 2 + i);
    }
    EXPECT_TRUE(Painted(image, 7).empty());

    // Both sizes are outside the range that is drawn, and the call then leaves the image
    // untouched.
    for (int size : {1, 16}) {
        QImage none = Blank(40, 40);
        QPainter p(&none);
        KitDrawArrow(p, 2, 2, true, true, clBlack, size);
        p.end();
        for (int y = 0; y < 40; ++y) EXPECT_TRUE(Painted(none, y).empty()) << size;
    }

    QImage up = Blank(20, 20);
    {
        QPainter p(&up);
        KitDrawArrow(p, 0, 0, true, false, clBlack, 3);
    }
    // The tip is at column 1 and the rows widen by one on both sides, so row 2 runs from -1 to 3
    // and four of its pixels fall on the image.
    EXPECT_EQ(Painted(up, 0), (std::vector<int>{1}));
    EXPECT_EQ(Painted(up, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Painted(up, 2).size(), 4u);  // five wide, its first pixel left of the image
}

TEST_F(KitDrawTest, DisabledArrowIsEmbossed) {
    // Two strong, different colours tell the light copy from the grey arrow; the fixture's
    // destructor puts the classic ones back.
    KitSetSystemColor(14, qRgb(250, 0, 0));   // clHighlightText
    KitSetSystemColor(17, qRgb(0, 0, 250));   // clGrayText
    QImage image = Blank(20, 20);
    {
        QPainter p(&image);
        KitDrawArrow(p, 2, 2, false, true, clBlack, 4);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 250));
    EXPECT_EQ(image.pixel(2 + 7, 3), qRgb(250, 0, 0));   // the light copy peeks out at +1, +1
    // The grey tip is at (5, 5). The light copy is shifted by one in both directions, so its tip
    // at (6, 6) stays visible.
    EXPECT_EQ(image.pixel(2 + 4, 2 + 4), qRgb(250, 0, 0));  // below the tip
}

TEST_F(KitDrawTest, FrameStylesTakeTheirBorderWidth) {
    using S = TKitBorderStyle;
    struct Case {
        S style;
        TRect left;
    };
    const Case cases[] = {
        {S::lsNone, Rect(0, 0, 10, 10)},          {S::lsSingle, Rect(1, 1, 9, 9)},
        {S::lsLowered, Rect(2, 2, 8, 8)},         {S::lsRaised, Rect(2, 2, 8, 8)},
        {S::lsRaisedspb, Rect(1, 1, 8, 8)},       {S::lsLoweredspb, Rect(2, 2, 9, 9)},
        {S::lsRaisedExt, Rect(2, 2, 8, 8)},       {S::lsLoweredExt, Rect(2, 2, 8, 8)},
        {S::lsFrameInset, Rect(2, 2, 8, 8)},      {S::lsFrameOffset, Rect(2, 2, 8, 8)},
        {S::lsWindowBorder, Rect(2, 2, 8, 8)},    {S::lsSingleRaised, Rect(1, 1, 9, 9)},
        {S::lsSingleLowered, Rect(1, 1, 9, 9)},   {S::lsDoubleRaised, Rect(2, 2, 8, 8)},
        {S::lsDoubleLowered, Rect(2, 2, 8, 8)},
    };
    for (const Case& c : cases) {
        QImage image = Blank(10, 10);
        QPainter p(&image);
        TRect r = Rect(0, 0, 10, 10);
        KitDrawFrame(p, r, c.style);
        EXPECT_EQ(r, c.left) << int(c.style);
        const int w = KitStandardBorderWidth(c.style);
        // The frame never takes more than its width, and the two-sided styles take it all round.
        EXPECT_LE(std::max({r.Left, r.Top, 10 - r.Right, 10 - r.Bottom}), w) << int(c.style);
        // The two excluded styles are lopsided: lsRaisedspb takes 1 pixel at the left and top but
        // 2 at the right and bottom, and lsLoweredspb the other way round.
        if (c.style != S::lsRaisedspb && c.style != S::lsLoweredspb) {
            EXPECT_EQ(r, Rect(w, w, 10 - w, 10 - w)) << int(c.style);
        }
    }
}

TEST_F(KitDrawTest, SunkenEdgeUsesTheFourColours) {
    QImage image = Blank(6, 6);
    QPainter p(&image);
    TRect r = Rect(0, 0, 6, 6);
    // BF_ADJUST makes the call shrink the rectangle by the edge's two rings, one pixel each, from
    // 6 by 6 to 2 by 2. The outer ring is checked at 0 and 5, the inner one at 1 and 4.
    KitDrawEdge(p, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    p.end();
    EXPECT_EQ(r, Rect(2, 2, 4, 4));
    EXPECT_EQ(image.pixel(0, 0), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(image.pixel(5, 5), KitColorToRgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(5, 0), KitColorToRgb(clBtnHighlight));  // the corner belongs to the right side
    EXPECT_EQ(image.pixel(1, 1), KitColorToRgb(cl3DDkShadow));
    EXPECT_EQ(image.pixel(4, 4), KitColorToRgb(cl3DLight));
    EXPECT_EQ(image.pixel(2, 2), kWhite);
}

TEST_F(KitDrawTest, BevelsShrinkByTheirWidth) {
    struct Case {
        TKitBevelStyle style;
        int width;
        bool drawn;
        TRect left;
    };
    // Two styles and a width of 0 draw nothing, return false and leave the rectangle alone. A
    // raised or lowered bevel takes its width on each side; the raised frame of width 2 takes 3.
    const Case cases[] = {
        {TKitBevelStyle::bvNone, 2, false, Rect(0, 0, 12, 12)},
        {TKitBevelStyle::bvShadow, 2, false, Rect(0, 0, 12, 12)},
        {TKitBevelStyle::bvRaised, 0, false, Rect(0, 0, 12, 12)},
        {TKitBevelStyle::bvRaised, 1, true, Rect(1, 1, 11, 11)},
        {TKitBevelStyle::bvLowered, 3, true, Rect(3, 3, 9, 9)},
        {TKitBevelStyle::bvFrameRaised, 2, true, Rect(3, 3, 9, 9)},
    };
    for (const Case& c : cases) {
        QImage image = Blank(12, 12);
        QPainter p(&image);
        TRect r = Rect(0, 0, 12, 12);
        EXPECT_EQ(KitDrawBevel(p, r, c.style, c.width, clWhite - 1, clBlack), c.drawn);
        EXPECT_EQ(r, c.left);
    }
    // A raised bevel of width 2: light over the left and top band, shadow over the others, mitred.
    QImage image = Blank(8, 8);
    QPainter p(&image);
    TRect r = Rect(0, 0, 8, 8);
    KitDrawBevel(p, r, TKitBevelStyle::bvRaised, 2, 0x0000FF, 0xFF0000);
    p.end();
    const QRgb light = qRgb(255, 0, 0), shadow = qRgb(0, 0, 255);
    // In 8 by 8 pixels the right and bottom bands are columns and rows 6 and 7. So (1, 5) is still
    // light and (1, 6) below it is shadow, as are (5, 1) and (6, 1) at the top right.
    EXPECT_EQ(image.pixel(0, 0), light);
    EXPECT_EQ(image.pixel(1, 5), light);
    EXPECT_EQ(image.pixel(1, 6), shadow);
    EXPECT_EQ(image.pixel(0, 7), shadow);
    EXPECT_EQ(image.pixel(6, 1), shadow);
    EXPECT_EQ(image.pixel(5, 1), light);
    EXPECT_EQ(image.pixel(7, 7), shadow);
    EXPECT_EQ(image.pixel(3, 3), kWhite);
}

TEST_F(KitDrawTest, PlacingTilesStretchesAndKeys) {
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 200, 0));
    bitmap.setPixel(0, 0, qRgb(200, 0, 0));  // marks each tile's corner
    QImage image = Blank(100, 50);
    {
        QPainter p(&image);
        KitPlaceBitmap(p, Rect(0, 0, 100, 50), bitmap, nullptr, clNone, kpTile | kpClip);
    }
    int corners = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) corners += image.pixel(x, y) == qRgb(200, 0, 0);
    // Tiles start at x = 0, 30, 60 and 90 and at y = 0, 20 and 40. Those cut off by the border
    // still show their corner, which gives 4 * 3.
    EXPECT_EQ(corners, 4 * 3);

    struct Case {
        unsigned flags;
        TRect covered;
    };
    // The bitmap is 30 by 20. Fitting takes the smaller factor, 50 / 20 = 2.5, for 75 by 50.
    // Fitting the width gives 100 * 20 / 30 = 66 after truncation, more than the 50 available, and
    // the returned rectangle is not cut to the area. Centring leaves (100 - 30) / 2 = 35 at the
    // left and (50 - 20) / 2 = 15 at the top.
    const Case cases[] = {
        {kpStretch, Rect(0, 0, 100, 50)},
        {kpStretch | kpFit, Rect(0, 0, 75, 50)},
        {kpStretch | kpFitWidth, Rect(0, 0, 100, 66)},
        {kpStretch | kpFitHeight, Rect(0, 0, 75, 50)},
        {kpCenter, Rect(35, 15, 65, 35)},
        {0, Rect(0, 0, 30, 20)},
    };
    for (const Case& c : cases) {
        QImage target = Blank(100, 50);
        QPainter p(&target);
        EXPECT_EQ(KitPlaceBitmap(p, Rect(0, 0, 100, 50), bitmap, nullptr, clNone, c.flags), c.covered) << c.flags;
    }

    // Colour-keyed and masked placement leave the key's pixels alone.
    QImage keyed(4, 1, QImage::Format_RGB32);
    keyed.fill(qRgb(255, 0, 255));
    keyed.setPixel(1, 0, qRgb(0, 0, 0));
    QImage mask(4, 1, QImage::Format_RGB32);
    mask.fill(qRgb(255, 255, 255));
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    // Both calls get the mask and the key colour, and the flag decides which one counts. White in
    // the mask keeps the target and black lets the bitmap through.
    for (unsigned flags : {unsigned(kpColorKey), unsigned(kpMasked)}) {
        QImage target(4, 1, QImage::Format_RGB32);
        target.fill(qRgb(1, 2, 3));
        QPainter p(&target);
        KitPlaceBitmap(p, Rect(0, 0, 4, 1), keyed, &mask, 0xFF00FF, flags);
        p.end();
        EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3)) << flags;
        EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 0)) << flags;
        EXPECT_EQ(target.pixel(3, 0), qRgb(1, 2, 3)) << flags;
    }
}

TEST_F(KitDrawTest, Geometry) {
    // The factor is 50 / 200, which turns 200 by 100 into 50 by 25. The result starts at the
    // target's top left corner and is not centred.
    EXPECT_EQ(KitFitRect(Rect(0, 0, 200, 100), Rect(10, 10, 60, 60)), Rect(10, 10, 60, 35));
    const TRect size = Rect(0, 0, 10, 4), area = Rect(100, 200, 130, 220);
    const TRect expected[] = {
        Rect(100, 200, 110, 204), Rect(110, 200, 120, 204), Rect(120, 200, 130, 204),
        Rect(100, 208, 110, 212), Rect(110, 208, 120, 212), Rect(120, 208, 130, 212),
        Rect(100, 216, 110, 220), Rect(110, 216, 120, 220), Rect(120, 216, 130, 220),
    };
    // The alignments run row by row, left to right. The spare width is 30 - 10 = 20 and the spare
    // height 20 - 4 = 16, and the middle positions take half of each, 10 and 8.
    for (int a = 0; a < 9; ++a) EXPECT_EQ(KitAlignRect(TKitAlignment(a), size, area), expected[a]) << a;

    const TRect desktop = Rect(0, 0, 800, 600);
    // The window is moved back to 800 - 200 = 600 so that it ends at the desktop's right border.
    EXPECT_EQ(KitPlaceWindow(Rect(0, 0, 200, 100), Rect(700, 100, 780, 120), 1, desktop), QPoint(600, 100));
    // Here the window's bottom meets the anchor's bottom: 120 - 100 = 20.
    EXPECT_EQ(KitPlaceWindow(Rect(0, 0, 200, 100), Rect(100, 100, 300, 120), 9, desktop), QPoint(100, 20));
    // A window larger than the desktop is put at its origin, so the top left part remains in view.
    EXPECT_EQ(KitPlaceWindow(Rect(0, 0, 900, 700), Rect(10, 10, 20, 20), 5, desktop), QPoint(0, 0));

    struct MulDivCase {
        int a, b, c, r;
    };
    // Halves are rounded away from zero, 2.5 to 3 and -2.5 to -3, and a divisor of 0 gives -1
    // instead of a crash.
    for (const MulDivCase& m : {MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, 2, -3}, MulDivCase{7, 1, 3, 2},
                                MulDivCase{1, 1, 0, -1}, MulDivCase{3, 1, 2, 2}})
        EXPECT_EQ(KitMulDiv(m.a, m.b, m.c), m.r) << m.a << "/" << m.c;
}

TEST_F(KitDrawTest, GreyImageAndBlend) {
    QImage source(4, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 128, 0));      // background
    source.setPixel(1, 0, qRgb(250, 250, 250));  // 750
    source.setPixel(2, 0, qRgb(100, 100, 100));  // 300
    source.setPixel(3, 0, qRgb(10, 10, 10));     // 30
    // mean m = 360: thresholds 710, 410, 210
    const QImage grey = KitGreyImage(source);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(grey.pixel(2, 0), KitColorToRgb(clBtnShadow));
    EXPECT_EQ(grey.pixel(3, 0), qRgb(0, 0, 0));
    // One third of the way from 0 to 255 is 85, or 0x55, in the red byte.
    EXPECT_EQ(KitBlendColor(0x000000, 0x0000FF, 1, 3), 0x000055);
    EXPECT_EQ(KitBlendColor(0x0000FF, 0x000000, 1, 3), 0x0000AA);  // 255 - 85, truncated
}
