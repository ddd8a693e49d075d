// The board canvas: thin pens become one-pixel lines, drawing straight on the target painter
// keeps the canvas's own pen and brush, and lines and outlines filled as pixel rectangles match
// the raster engine's strokes pixel for pixel, as texts blended into the pixels match its text.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <random>

#include "core/model/BoardCanvas.h"
#include "core/model/TextShape.h"
#include "platform/Fonts.h"

using namespace nemrix;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// A one-pixel pen as the canvas makes it of a thin pen (round caps), or the grid's width-0 pen.
QPen PixelPen(const QColor& colour, bool gridPen) {
    if (gridPen) return QPen(colour, 0);
    QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    pen.setWidthF(1.0);
    return pen;
}

// Random board-like transforms: 8 to 84 pixels per 254 units, sometimes mirrored, shifted.
struct TRandomCase {
    std::mt19937 rng;
    explicit TRandomCase(unsigned seed) : rng(seed) {}
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    QTransform Transform() {
        double sx = Int(8, 84) / 254.0, sy = sx;
        if (Int(0, 7) == 0) sx = -sx;
        if (Int(0, 7) == 0) sy = -sy;
        return QTransform(sx, 0, 0, sy, Int(-40, 40) + (sx < 0 ? 200 : 0), Int(-40, 40) + (sy < 0 ? 200 : 0));
    }
};

}  // namespace

TEST(BoardCanvas, FilledLinesMatchTheStrokedLines) {
    // The same lines stroked by the raster engine and filled by TPixelLines: on 32-bit images
    // (written straight, with and without a clip rectangle) and through the painter (another
    // format; a painter with opacity).
    struct TTarget {
        QImage::Format format;
        QRect clip;
        qreal opacity;
    };
    const TTarget targets[] = {{QImage::Format_RGB32, QRect(), 1.0},
                               {QImage::Format_ARGB32_Premultiplied, QRect(23, 17, 120, 90), 1.0},
                               {QImage::Format_RGB16, QRect(), 1.0},
                               {QImage::Format_RGB32, QRect(5, 5, 150, 150), 0.5}};
    TRandomCase random(11);
    for (const TTarget& target : targets) {
        int filled = 0;
        for (int t = 0; t < 1500; ++t) {
            const QTransform transform = random.Transform();
            const bool gridPen = random.Int(0, 1) == 1;
            const int a = random.Int(-500, 3000), b = a + random.Int(0, 1500), c = random.Int(-200, 3000);
            const bool vertical = random.Int(0, 1) == 1;
            const QPoint p1 = vertical ? QPoint(c, a) : QPoint(a, c), p2 = vertical ? QPoint(c, b) : QPoint(b, c);
            const QColor colour(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
            QImage stroked(200, 200, target.format), filledImage(200, 200, target.format);
            stroked.fill(kWhite);
            filledImage.fill(kWhite);
            const auto prepare = [&](QPainter& p) {
                if (!target.clip.isEmpty()) p.setClipRect(target.clip);
                p.setOpacity(target.opacity);
                p.setTransform(transform);
            };
            {
                QPainter p(&stroked);
                prepare(p);
                p.setPen(PixelPen(colour, gridPen));
                p.drawLine(p1, p2);
            }
            {
                QPainter p(&filledImage);
                prepare(p);
                const TPixelLines lines(p, target.clip);
                ASSERT_TRUE(lines.Active());
                if (lines.Fill(p1, p2, colour)) {
                    ++filled;
                } else {
                    p.setPen(PixelPen(colour, gridPen));
                    p.drawLine(p1, p2);
                }
            }
            ASSERT_EQ(stroked, filledImage) << "case " << t << " line " << p1.x() << "," << p1.y() << " " << p2.x()
                                            << "," << p2.y() << " format " << target.format;
        }
        EXPECT_GT(filled, 1400) << target.format;  // only lines that end where they start are left over
    }
}

TEST(BoardCanvas, FilledOutlinesMatchTheStrokedRectangles) {
    TRandomCase random(5);
    int filled = 0;
    for (int t = 0; t < 3000; ++t) {
        const QTransform transform = random.Transform();
        const QRect rect(random.Int(0, 3000), random.Int(0, 3000), random.Int(1, t % 2 ? 60 : 600),
                         random.Int(1, t % 2 ? 60 : 600));
        QImage stroked(200, 200, QImage::Format_RGB32), filledImage(200, 200, QImage::Format_RGB32);
        stroked.fill(kWhite);
        filledImage.fill(kWhite);
        {
            QPainter p(&stroked);
            p.setTransform(transform);
            p.setPen(PixelPen(Qt::black, false));
            p.drawRect(rect);
        }
        {
            QPainter p(&filledImage);
            p.setTransform(transform);
            const TPixelLines lines(p, QRect());
            if (lines.FillOutline(rect, Qt::black)) {
                ++filled;
            } else {
                p.setPen(PixelPen(Qt::black, false));
                p.drawRect(rect);
            }
        }
        ASSERT_EQ(stroked, filledImage) << "case " << t;
    }
    EXPECT_GT(filled, 300);
    // Not for a semi-transparent colour, a rotated painter or an antialiased one.
    QImage image(50, 50, QImage::Format_RGB32);
    QPainter p(&image);
    EXPECT_FALSE(TPixelLines(p, QRect()).FillOutline(QRect(5, 5, 20, 20), QColor(0, 0, 0, 128)));
    p.rotate(10);
    EXPECT_FALSE(TPixelLines(p, QRect()).Active());
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(TPixelLines(p, QRect()).Active());
}

TEST(BoardCanvas, DrawingOnTheTargetLeavesTheCanvasPenAndBrush) {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(kWhite);
    TBoardCanvas canvas(&image);
    QPainter p(&canvas);
    p.scale(0.1, 0.1);                // pens of width 3 become one-pixel lines
    p.setPen(QPen(Qt::red, 3));
    p.setBrush(Qt::blue);
    p.drawLine(0, 50, 100, 50);      // through the canvas: red

    const TPixelLines* lines = nullptr;
    QPainter* target = canvas.TargetPainter(p, &lines);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->Active());
    EXPECT_DOUBLE_EQ(target->transform().m11(), 0.1);  // the canvas's transform was handed over
    target->setPen(QPen(Qt::green, 0));
    target->setBrush(Qt::yellow);
    target->drawLine(0, 100, 100, 100);  // straight on the target: green

    p.drawLine(0, 150, 100, 150);               // the canvas's pen again: red
    p.drawRect(QRect(300, 20, 200, 150));       // and its brush: blue
    p.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 10), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(5, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(40, 10), qRgb(0, 0, 255));

    // Only for a painter on the canvas.
    QImage other(10, 10, QImage::Format_RGB32);
    QPainter q(&other);
    EXPECT_EQ(canvas.TargetPainter(q), nullptr);
}

TEST(BoardCanvas, ClipOfTheCanvasReachesTheFilledLines) {
    // The canvas's device clip limits lines written straight into the image.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(kWhite);
    TBoardCanvas canvas(&image);
    canvas.SetDeviceClip(QRect(10, 10, 10, 10));
    QPainter p(&canvas);
    const TPixelLines* lines = nullptr;
    ASSERT_NE(canvas.TargetPainter(p, &lines), nullptr);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->Fill(QPoint(0, 15), QPoint(39, 15), Qt::black));
    p.end();
    EXPECT_EQ(image.pixel(9, 15), kWhite);
    EXPECT_EQ(image.pixel(10, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 15), kWhite);
}

TEST(BoardCanvas, BlendedGlyphsMatchTheDrawnGlyphRuns) {
    // Texts blended straight into the pixels against the same glyph runs drawn by the raster
    // engine: fonts and sizes, board-like transforms (mirrored ones are drawn by the engine),
    // positions within a pixel, colours over a background of random pixels, a clip rectangle.
    struct TFontCase {
        const char* name;
        int pixelSize;
        bool italic;
    };
    const TFontCase fonts[] = {{"Arial", 26, true}, {"Arial", 60, false}, {"DejaVu Sans", 18, false},
                               {"Times New Roman", 40, true}};
    const char* const texts[] = {"A", "/CLK", "AND12", "=1", "&", "\xC4rger gy", "x y", "WWW"};
    const QRect clips[] = {QRect(), QRect(37, 21, 90, 70)};
    TRandomCase random(23);
    int blended = 0;
    for (const TFontCase& f : fonts) {
        QFont font = platform::MakeFont(QString::fromLatin1(f.name), f.pixelSize, false, f.italic);
        for (const char* text : texts) {
            QList<QGlyphRun> runs;
            ASSERT_TRUE(ShapeLine(font, QString::fromLatin1(text), runs));
            for (int t = 0; t < 60; ++t) {
                const QTransform transform = random.Transform();
                const QRect& clip = clips[t % 2];
                const QPointF origin(random.Int(0, 4000) / 7.0, random.Int(0, 4000) / 9.0);
                const QColor colour(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
                QImage drawn(200, 200, QImage::Format_RGB32);
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x) drawn.setPixel(x, y, qRgb(random.Int(0, 255), random.Int(0, 255), 128));
                QImage blendedImage = drawn;
                blendedImage.detach();
                const auto prepare = [&](QPainter& p) {
                    if (!clip.isEmpty()) p.setClipRect(clip);
                    p.setTransform(transform);
                    p.setPen(colour);
                };
                {
                    QPainter p(&drawn);
                    prepare(p);
                    for (const QGlyphRun& run : runs) p.drawGlyphRun(origin, run);
                }
                {
                    QPainter p(&blendedImage);
                    prepare(p);
                    const TPixelLines lines(p, clip);
                    if (lines.Glyphs(origin, runs, colour)) {
                        ++blended;
                    } else {
                        for (const QGlyphRun& run : runs) p.drawGlyphRun(origin, run);
                    }
                }
                ASSERT_EQ(drawn, blendedImage) << f.name << " " << f.pixelSize << " \"" << text << "\" case " << t;
            }
        }
    }
    EXPECT_GT(blended, 1000);
    // Not in a colour that is not opaque, nor on another format.
    QList<QGlyphRun> runs;
    ASSERT_TRUE(ShapeLine(platform::MakeFont(QStringLiteral("Arial"), 26), QStringLiteral("A"), runs));
    QImage image(50, 50, QImage::Format_RGB32);
    {
        QPainter p(&image);
        EXPECT_TRUE(TPixelLines(p, QRect()).Glyphs(QPointF(10, 30), runs, Qt::black));
        EXPECT_FALSE(TPixelLines(p, QRect()).Glyphs(QPointF(10, 30), runs, QColor(0, 0, 0, 128)));
    }
    QImage premultiplied(50, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&premultiplied);
    EXPECT_FALSE(TPixelLines(p, QRect()).Glyphs(QPointF(10, 30), runs, Qt::black));
}

TEST(BoardCanvas, ThinPensFadeAsTheStrokedOnes) {
    // Lines of pens of 1 to 3 units thinner than a pixel, stroked by the raster engine (a faded
    // one-pixel line) and filled by TPixelLines, over random pixels; a clipping painter strokes.
    TRandomCase random(31);
    int filled = 0;
    for (int t = 0; t < 3000; ++t) {
        const QTransform transform = random.Transform();
        const QRect clip = t % 5 == 0 ? QRect(random.Int(0, 60), random.Int(0, 60), 100, 90) : QRect();
        const int width = random.Int(1, 3);
        const QColor colour(random.Int(0, 255), random.Int(0, 255), random.Int(0, 255));
        const int a = random.Int(-500, 3000), b = a + random.Int(0, 1500), c = random.Int(-200, 3000);
        const bool vertical = random.Int(0, 1) == 1;
        const QPoint p1 = vertical ? QPoint(c, a) : QPoint(a, c), p2 = vertical ? QPoint(c, b) : QPoint(b, c);
        QImage stroked(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) stroked.setPixel(x, y, qRgb(random.Int(0, 255), 90, random.Int(0, 255)));
        QImage filledImage = stroked;
        filledImage.detach();
        const QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const auto prepare = [&](QPainter& p) {
            if (!clip.isEmpty()) p.setClipRect(clip);
            p.setTransform(transform);
            p.setPen(pen);
        };
        {
            QPainter p(&stroked);
            prepare(p);
            p.drawLine(p1, p2);
        }
        {
            QPainter p(&filledImage);
            prepare(p);
            const TPixelLines lines(p, clip);
            if (lines.FillThin(p1, p2, colour, width)) {
                ++filled;
                EXPECT_TRUE(clip.isEmpty());
            } else {
                p.drawLine(p1, p2);
            }
        }
        ASSERT_EQ(stroked, filledImage) << "case " << t << " width " << width;
    }
    EXPECT_GT(filled, 2000);
}
