// The caption object: notifications, Assign, the description, the rotation's font rule (with a
// font query fixture, so no answer depends on the fonts installed) and where DrawCaption puts
// single-line, multi-line and rotated text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "uikit/KitCaption.h"

using namespace nemrix;

namespace {

// Fonts of the family "BitmapFixture" count as bitmap fonts, every other one as scalable.
class KitCaptionObject : public ::testing::Test {
protected:
    void SetUp() override {
        // The query is shared by the whole process, which is why TearDown replaces it with an
        // empty one after each test.
        KitSetTrueTypeFontQuery([](const QFont& f) { return f.family() != QStringLiteral("BitmapFixture"); });
    }
    void TearDown() override { KitSetTrueTypeFontQuery({}); }
    static QFont Family(const char* name) {
        QFont f;
        f.setFamily(QString::fromLatin1(name));
        // A size in pixels keeps the text height independent of the screen resolution, which the
        // row limits in the drawing test rely on.
        f.setPixelSize(12);
        return f;
    }
};

TEST_F(KitCaptionObject, NotifiesChangesOnceAndDescribesItself) {
    TKitCaption caption;
    int notified = 0;
    caption.OnChange = [&](QObject*) { ++notified; };
    EXPECT_EQ(caption.Alignment(), TKitAlignment::agCenter);
    EXPECT_FALSE(caption.MultiLine());
    caption.SetCaption("Motor");
    // Neither the same text again nor the alignment it already has is a change, so the count stays
    // at 1.
    caption.SetCaption("Motor");
    caption.SetAlignment(TKitAlignment::agCenter);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(caption.GetDescription(), "{Motor}");

    TKitCaption source;
    source.SetCaption("Pumpe");
    source.SetAlignment(TKitAlignment::agBottomRight);
    source.SetMultiLine(true);
    source.FontFX()->SetAngle(90);
    TFont font;
    font.SetFont(Family("Arial"));
    font.SetColor(0x00FF00);
    source.SetFont(font);
    notified = 0;
    // Text, alignment, line mode, angle and font all differ, yet Assign reports them as one
    // change. Assigning the caption to itself further down reports none.
    caption.Assign(&source);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(caption.Caption(), "Pumpe");
    EXPECT_EQ(caption.Alignment(), TKitAlignment::agBottomRight);
    EXPECT_TRUE(caption.MultiLine());
    EXPECT_EQ(caption.FontFX()->Angle(), 90);
    EXPECT_EQ(caption.Font()->Color(), 0x00FF00u);
    caption.Assign(&caption);
    EXPECT_EQ(notified, 1);
}

// The setting made last wins: a rotation replaces a font that can't be turned, and such a font
// cancels an existing rotation. In both cases two properties change under a single notification.
TEST_F(KitCaptionObject, RotationNeedsAScalableFont) {
    TKitCaption caption;
    // Set before the callback is attached, so this change is not part of the counts below.
    caption.Font()->SetFont(Family("BitmapFixture"));
    int notified = 0;
    caption.OnChange = [&](QObject*) { ++notified; };
    // A rotation asked for on a bitmap font switches to Arial.
    caption.FontFX()->SetAngle(90);
    EXPECT_EQ(caption.Font()->Font().family(), "Arial");
    EXPECT_EQ(caption.FontFX()->Angle(), 90);
    EXPECT_EQ(notified, 1);
    // A bitmap font set afterwards ends the rotation.
    caption.Font()->SetFont(Family("BitmapFixture"));
    EXPECT_EQ(caption.FontFX()->Angle(), 0);
    EXPECT_EQ(caption.Font()->Font().family(), "BitmapFixture");
    EXPECT_EQ(notified, 2);
    // Scalable fonts keep both.
    caption.Font()->SetFont(Family("Arial"));
    caption.FontFX()->SetAngle(45);
    caption.Font()->SetFont(Family("DejaVu Sans"));
    EXPECT_EQ(caption.FontFX()->Angle(), 45);
}

TEST_F(KitCaptionObject, TargetsByAlignmentAndLines) {
    TKitCaption caption;
    caption.Font()->SetFont(Family("Arial"));
    caption.SetMultiLine(true);
    // The rectangle is 72 high, far more than two lines of 12 pixels need, so top and bottom
    // placement are easy to tell apart.
    const TRect inner = Rect(4, 4, 96, 76);
    unsigned flags = 0;
    caption.SetAlignment(TKitAlignment::agBottomCenter);
    // Text drawing honours bottom alignment for single lines alone, so for several lines the
    // target itself is moved down: its top depends on the height of the text and its bottom stays
    // at 76.
    const TRect bottom = caption.CaptionTarget("Eins\r\nZwei", inner, kcEnabled, flags);
    EXPECT_EQ(bottom.Bottom, inner.Bottom);
    EXPECT_GT(bottom.Top, inner.Top + 20);
    EXPECT_EQ(flags & DT_SINGLELINE, 0u);
    EXPECT_EQ(flags & (DT_BOTTOM | DT_CENTER), unsigned(DT_BOTTOM | DT_CENTER));
    EXPECT_TRUE(flags & DT_NOPREFIX);
    caption.SetAlignment(TKitAlignment::agTopCenter);
    // At the top no shift is needed and the whole rectangle comes back. Asking for accelerators
    // clears DT_NOPREFIX, so that an ampersand marks a letter.
    EXPECT_EQ(caption.CaptionTarget("Eins\r\nZwei", inner, unsigned{kcEnabled} | kcShowAccel, flags), inner);
    EXPECT_FALSE(flags & DT_NOPREFIX);
    // Single line: the whole rectangle with DT_SINGLELINE.
    caption.SetMultiLine(false);
    caption.SetAlignment(TKitAlignment::agBottomRight);
    EXPECT_EQ(caption.CaptionTarget("Eins", inner, 0, flags), inner);
    EXPECT_TRUE(flags & DT_SINGLELINE);

    // In pixels: the two lines end at the bottom, or start at the top.
    caption.SetMultiLine(true);
    caption.Font()->SetColor(clBlack);
    // Answers the first and last row with dark pixels, or -1 for both when nothing was drawn,
    // which then fails the lower limits below.
    const auto inkRows = [&](TKitAlignment alignment) {
        caption.SetAlignment(alignment);
        QImage image(100, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        caption.DrawCaption(p, "Eins\r\nZwei", 0, clWhite, kcEnabled | kcClip, inner);
        p.end();
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0) first = y;
                    last = y;
                }
        return std::pair(first, last);
    };
    const auto [bottomFirst, bottomLast] = inkRows(TKitAlignment::agBottomCenter);
    EXPECT_GT(bottomFirst, inner.Top + 20);
    // The bottom of a rectangle is exclusive, so the last possible row is 75. The 8 rows of slack
    // leave room for the space below the letters.
    EXPECT_LT(bottomLast, inner.Bottom);
    EXPECT_GE(bottomLast, inner.Bottom - 8);
    const auto [topFirst, topLast] = inkRows(TKitAlignment::agTopCenter);
    EXPECT_GE(topFirst, inner.Top);
    EXPECT_LE(topFirst, inner.Top + 8);
    EXPECT_LT(topLast, inner.Top + 40);
}

TEST(KitAlignmentFlags, TheNineAlignments) {
    // The horizontal part is a % 3 and the vertical part is 4 * (a / 3). For a = 7 that is 1 + 8 =
    // 9, the same as DT_CENTER | DT_BOTTOM.
    const unsigned expected[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int a = 0; a < 9; ++a) EXPECT_EQ(KitAlignmentTextFlags(TKitAlignment(a)), expected[a]) << a;
}

}  // namespace
