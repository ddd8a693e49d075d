// Gradients: colour tables and the painting styles.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "uikit/KitGradient.h"

using namespace nemrix;

namespace {

// Checks the colour table that a gradient computes from its settings, and then how the painting
// styles spread that table over an area. The setters rebuild the table and report real changes
// through OnChange; Paint draws with the table as it stands. Images start in (1, 2, 3), so pixels
// the gradient didn't cover can be told apart.
QImage Paint(const TKitGradient& g, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QPainter p(&image);
    g.Paint(p, Rect(0, 0, w, h));
    return image;
}

}  // namespace

TEST(KitGradient, DefaultRunsFromBlueToBlackTopToBottom) {
    TKitGradient g;
    ASSERT_EQ(g.ColorTable().size(), 16u);
    EXPECT_EQ(g.ColorTable().front(), qRgb(0, 0, 255));
    EXPECT_EQ(g.ColorTable().back(), qRgb(0, 0, 0));
    EXPECT_EQ(g.ColorTable()[1], qRgb(0, 0, 238));  // 255 - 255 * 1 / 15
    const QImage image = Paint(g, 4, 32);
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 255));
    // 32 rows shared by 16 entries give 2 rows for one entry, so row 2 is the first with entry 1.
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 238));
    EXPECT_EQ(image.pixel(2, 31), qRgb(0, 0, 0));
    EXPECT_EQ(g.GetDescription(), "vertical, Col: 16, 2 col mode");
}

TEST(KitGradient, ColourTables) {
    TKitGradient g;
    int changes = 0;
    g.OnChange = [&](QObject*) { ++changes; };
    g.SetColorCount(2);
    EXPECT_EQ(g.ColorTable(), (TKitColorTable{qRgb(0, 0, 255), qRgb(0, 0, 0)}));
    // 0xFF0000 is blue, as red sits in the lowest byte, and blue is already the start colour.
    g.SetColor(0xFF0000);  // unchanged: nothing
    EXPECT_EQ(changes, 1);
    g.SetColor(0x00FF00);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(g.ColorTable().front(), qRgb(0, 255, 0));

    g.SetColorCount(16);
    g.SetTwoColors(false);
    g.SetColorList({0x0000FF, 0x00FF00, 0xFF0000});
    // The colour where two segments meet is stored once: green closes the first segment at index
    // 4, and the second adds only the 4 entries after it.
    ASSERT_EQ(g.ColorTable().size(), 9u);  // 5 red to green, then 4 towards blue
    EXPECT_EQ(g.ColorTable()[0], qRgb(255, 0, 0));
    EXPECT_EQ(g.ColorTable()[4], qRgb(0, 255, 0));
    EXPECT_EQ(g.ColorTable()[8], qRgb(0, 0, 255));
    EXPECT_EQ(g.GetDescription(), "vertical, Col: 16, mult. col mode");
    // One colour makes no segment, so the table is empty and Paint has to leave the image alone.
    g.SetColorList({0x0000FF});
    EXPECT_TRUE(g.ColorTable().empty());
    const QImage none = Paint(g, 4, 4);
    EXPECT_EQ(none.pixel(1, 1), qRgb(1, 2, 3));

    // Segments of one step: a fresh one gives its first colour, an appended one nothing.
    g.SetColorCount(5);
    g.SetColorList({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000});
    EXPECT_EQ(g.ColorTable(), TKitColorTable{qRgb(255, 0, 0)});

    TKitGradient copy;
    copy.Assign(&g);
    EXPECT_EQ(copy.ColorTable(), g.ColorTable());
}

TEST(KitGradient, HorizontalOnOnePixelAndTheEllipseCorners) {
    TKitGradient g;
    g.SetStyle(TKitGradientStyle::gstHorizontal);
    const QImage thin = Paint(g, 1, 2);
    // For entry 7 the bounds are 7 / 16 = 0.44, rounded to 0, and 8 / 16 = 0.5, rounded to 1.
    EXPECT_EQ(thin.pixel(0, 0), g.ColorTable()[7]);  // the one entry whose rounded bounds differ

    g.SetStyle(TKitGradientStyle::gstElliptic);
    const QImage ellipse = Paint(g, 40, 20);
    // An ellipse that just fits the rectangle would miss the corners, so the painting must reach
    // beyond it.
    for (QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19)})
        EXPECT_NE(ellipse.pixel(corner), qRgb(1, 2, 3)) << corner.x() << "," << corner.y();  // covered
    EXPECT_EQ(ellipse.pixel(20, 10), g.ColorTable().front());

    g.SetStyle(TKitGradientStyle::gstTopLeft);
    const QImage corner = Paint(g, 32, 32);
    EXPECT_EQ(corner.pixel(0, 0), g.ColorTable().front());
    EXPECT_EQ(corner.pixel(31, 31), g.ColorTable().back());
}
