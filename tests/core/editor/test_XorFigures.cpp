// The exclusive-or figures: drawing a figure twice gives the canvas back pixel for pixel; the
// pairing rules of show and hide; the rubber band's square and centred rectangles.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/editor/XorFigures.h"

namespace nemrix {
namespace {

// A canvas with a pattern, so that an inverted pixel always differs.
QImage Pattern() {
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x * y) % 256));
    }
    return image;
}

TEST(XorFigures, RectangleRules) {
    const struct {
        QPoint anchor, p;
        bool square, centred;
        TRect expected;
    } rows[] = {
        {{10, 10}, {60, 40}, false, false, {10, 10, 60, 40}},
        {{100, 100}, {90, 60}, true, false, {100, 100, 90, 90}},  // dy -40 < dx -10
        {{100, 100}, {160, 120}, true, false, {100, 100, 160, 160}},
        {{50, 50}, {60, 70}, false, true, {40, 30, 60, 70}},
        {{50, 50}, {60, 55}, true, true, {40, 40, 60, 60}},
        {{50, 50}, {40, 45}, false, false, {50, 50, 40, 45}},  // not normalised
    };
    for (const auto& r : rows) {
        EXPECT_EQ(SelectorRectangle(r.anchor, r.p, r.square, r.centred), r.expected)
            << r.p.x() << "," << r.p.y() << " square " << r.square << " centred " << r.centred;
    }
    EXPECT_TRUE(PointsEqual(QPoint(3, 4), QPoint(3, 4)));
    EXPECT_FALSE(PointsEqual(QPoint(3, 4), QPoint(4, 3)));
}

TEST(XorFigures, SelectorDrawsAndRestoresExactly) {
    const QImage before = Pattern();
    QImage canvas = before;
    TSelector selector;
    selector.Canvas = &canvas;
    selector.MoveTo(QPoint(50, 50));  // before StartAt: nothing
    EXPECT_EQ(canvas, before);
    selector.StartAt(QPoint(20, 20));
    EXPECT_EQ(canvas, before);
    selector.MoveTo(QPoint(80, 60));  // erases nothing, draws one rectangle
    EXPECT_NE(canvas, before);
    EXPECT_EQ(selector.LastRect, (TRect{20, 20, 80, 60}));
    // The drawn outline lies one pixel outside on the left and top, one on the right and bottom.
    EXPECT_NE(canvas.pixel(19, 40), before.pixel(19, 40));
    EXPECT_EQ(canvas.pixel(40, 40), before.pixel(40, 40));
    QImage once = canvas;
    selector.Square = true;
    selector.MoveTo(QPoint(10, 90));
    selector.Square = false;
    selector.Centred = true;
    selector.MoveTo(QPoint(30, 25));
    selector.Finish();
    EXPECT_EQ(canvas, before);
    EXPECT_FALSE(selector.Active);
    EXPECT_EQ(selector.CurRect, (TRect{10, 15, 30, 25}));
    // DrawXorRect twice: the canvas comes back, with a palette colour too.
    const TXorPalette palette = {QColor(0, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    selector.Palette = &palette;
    selector.DrawXorRect(TRect{5, 5, 150, 100});
    EXPECT_NE(canvas, before);
    selector.DrawXorRect(TRect{5, 5, 150, 100});
    EXPECT_EQ(canvas, before);
    selector.DrawXorRect(TRect{-1, 5, 150, 100});
    EXPECT_EQ(canvas, before);
}

TEST(XorFigures, LineAndCrosshairPairing) {
    const QImage before = Pattern();
    QImage canvas = before;
    TTempline line;
    line.Canvas = &canvas;
    EXPECT_EQ(line.PenWidth, 2);
    line.Hide();  // hidden: draws nothing
    EXPECT_EQ(canvas, before);
    line.StartPoint = QPoint(10, 10);
    line.EndPoint = QPoint(150, 90);
    line.Show();
    EXPECT_NE(canvas, before);
    line.Show();  // shown: nothing more
    line.Hide();
    EXPECT_EQ(canvas, before);
    line.PenWidth = 5;
    line.Show();
    line.Hide();
    EXPECT_EQ(canvas, before);

    TFadenKreuz cross;
    cross.Canvas = &canvas;
    cross.NewPoint = QPoint(70, 40);
    cross.Show();
    const QImage shown = canvas;
    EXPECT_NE(shown.pixel(0, 40), before.pixel(0, 40));
    EXPECT_NE(shown.pixel(70, 149), before.pixel(70, 149));
    EXPECT_NE(shown.pixel(70, 40), before.pixel(70, 40));  // the crossing is inverted once
    cross.Show();  // shown: nothing
    EXPECT_EQ(canvas, shown);
    cross.NewPoint = QPoint(120, 100);
    cross.Update();
    EXPECT_EQ(cross.DrawnPoint, QPoint(120, 100));
    EXPECT_EQ(canvas.pixel(0, 40), before.pixel(0, 40));
    cross.Hide();
    EXPECT_EQ(canvas, before);
}

}  // namespace
}  // namespace nemrix
