// Glyphs by button state and their shared lists, the arrangement of glyph and caption, and the
// faces of the button styles.
#include <gtest/gtest.h>

#include <QPainter>

#include "uikit/KitGlyph.h"

using namespace nemrix;

namespace {

// Follows a glyph from its bitmap to the image shown for a button state, then checks layout and
// button faces. A strip is split into images by its shape, and StateImage places the image for a
// state in a list that glyphs of equal image size share. The lists hang on one cache that outlives
// a single glyph, so the test that counts them empties it first. State images are compared through
// Keyed, because the list stores the picture with its key pixels changed. Layout and face tests
// need no glyph object and compare rectangles and edge pixels.
const QRgb kKey = qRgb(255, 0, 255);

// n images of w x h side by side: image i has a 2 x 2 block of its own colour in the middle on
// the key colour.
QImage Strip(int n, int w, int h) {
    QImage image(n * w, h, QImage::Format_RGB32);
    image.fill(kKey);
    // The block fills the two middle rows and columns, 7 and 8 for a size of 16. Image 3 gets the
    // colour (60, 100, 140), so an image cut from the wrong place is noticed.
    for (int i = 0; i < n; ++i)
        for (int y = h / 2 - 1; y <= h / 2; ++y)
            for (int x = w / 2 - 1; x <= w / 2; ++x) image.setPixel(i * w + x, y, qRgb(20 * i, 100, 200 - 20 * i));
    return image;
}

// The picture as the glyph list keeps it: key pixels black, the mask white there.
QImage Keyed(const QImage& image) {
    QImage keyed, mask;
    KitMakeMask(image, KitRgbToColor(kKey), keyed, mask);
    return keyed;
}

// Paints one button face on a 20 x 20 image. The start colour (1, 2, 3) stays wherever the style
// paints nothing, which is how an unfilled face is recognised.
QImage Face(TKitUserButtonStyle style, int state, bool hot, TColor face = clBtnFace) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QPainter p(&image);
    KitPaintButtonFace(p, hot, face, 0, state, style, Rect(0, 0, 20, 20));
    return image;
}

}  // namespace

TEST(KitGlyph, TheShapeOfTheBitmapGivesTheImageCount) {
    struct Case {
        int width;
        int images;
    } const cases[] = {{64, 4}, {96, 1}, {40, 1}, {16, 1}, {80, 5}};
    // With a height of 16, width 64 gives 4 square images and 80 gives 5. Width 96 would give 6
    // and 40 gives no whole number, so both count as one wide image.
    for (const Case& c : cases) {
        TKitGlyph glyph;
        QImage bitmap(c.width, 16, QImage::Format_RGB32);
        bitmap.fill(kKey);
        glyph.SetGlyph(bitmap);
        EXPECT_EQ(glyph.NumGlyphs(), c.images) << c.width;
        EXPECT_EQ(glyph.TransparentColor(), KitRgbToColor(kKey));
    }
    TKitGlyph empty;
    // Without a bitmap there is no list entry: the index is -1 and the bitmap is null.
    EXPECT_EQ(empty.StateImage(0), -1);
    EXPECT_TRUE(empty.StateBitmap(1).isNull());
}

TEST(KitGlyph, MissingStateImagesAreMadeFromTheFirst) {
    const QImage one = Strip(1, 16, 16);
    TKitGlyph glyph;
    glyph.SetGlyph(one);
    // With one image in the bitmap, these states all fall back to it.
    for (int state : {0, 2, 3, 4}) EXPECT_EQ(glyph.StateBitmap(state), Keyed(one)) << state;
    QImage embossed;
    // The expected picture is made with the same routine and then keyed, since the list holds only
    // keyed pictures.
    KitDisabledImage(embossed, one, 0, 0);
    EXPECT_EQ(glyph.StateBitmap(1), Keyed(embossed));
    EXPECT_EQ(glyph.StateBitmap(7), Keyed(embossed));
    // Equal indices show that states 1 and 7 use one list entry and that the disabled picture
    // isn't stored twice.
    EXPECT_EQ(glyph.StateImage(1), glyph.StateImage(7));

    // Grey until active: the normal state grey, hot and latched the first image itself.
    glyph.SetStyle(1);
    EXPECT_EQ(glyph.StateBitmap(0), Keyed(KitGreyImage(one)));
    EXPECT_EQ(glyph.StateBitmap(2), Keyed(one));
    EXPECT_EQ(glyph.StateImage(3), glyph.StateImage(2));

    // Own images are cut from the bitmap.
    const QImage four = Strip(4, 16, 16);
    glyph.SetStyle(0);
    glyph.SetGlyph(four);
    // Image 3 starts at 3 * 16 = 48.
    EXPECT_EQ(glyph.StateBitmap(3), Keyed(four.copy(48, 0, 16, 16)));
    EXPECT_EQ(glyph.StateBitmap(6), Keyed(four.copy(0, 0, 16, 16)));  // beyond the images: the first
}

TEST(KitGlyph, GlyphsOfOneSizeShareAListThatGoesWithItsLastUser) {
    // Starts from an empty cache, so the counts below depend on this test alone.
    KitFreeGlyphCache();
    // Held by pointer so that the two glyphs can be destroyed at chosen moments, one before the
    // other.
    auto a = std::make_unique<TKitGlyph>();
    auto b = std::make_unique<TKitGlyph>();
    TKitGlyph other;
    a->SetGlyph(Strip(1, 16, 16));
    // Two images of 16 x 16 side by side: the size of one image, not of the whole bitmap, decides
    // which list is used.
    b->SetGlyph(Strip(2, 16, 16));
    other.SetGlyph(Strip(1, 12, 12));
    a->StateImage(0);
    a->StateImage(1);
    b->StateImage(0);
    other.StateImage(0);
    ASSERT_NE(KitGlyphCache(), nullptr);
    EXPECT_EQ(a->List(), b->List());
    EXPECT_NE(a->List(), other.List());
    EXPECT_EQ(KitGlyphCache()->Count(), 2);
    // The count is of images in use and not of glyphs: two states of a and one of b.
    EXPECT_EQ(a->List()->UseCount(), 3);
    a.reset();
    EXPECT_EQ(b->List()->UseCount(), 1);
    // A freed slot is used again before the list grows.
    const int images = b->List()->Count();
    // The second image of b takes a slot that a gave back. Count() includes free slots, so it
    // doesn't change.
    b->StateImage(1);
    EXPECT_EQ(b->List()->Count(), images);
    // Release gives up the only use of the 12 x 12 list, which then leaves the cache although the
    // glyph still exists.
    other.Release();
    EXPECT_EQ(KitGlyphCache()->Count(), 1);
    b.reset();
    // With the last list gone the cache itself is deleted, so callers have to expect a null
    // pointer here.
    EXPECT_EQ(KitGlyphCache(), nullptr);
}

TEST(KitGlyph, GlyphAndCaptionAreArrangedByTheLayout) {
    TKitGlyphTextLayout layout;
    layout.SetAlignText2Glyph(TKitTextArrange::taRight);
    const TRect target = Rect(0, 0, 200, 40);
    TKitGlyphTextRects r = KitArrangeGlyphText(&layout, QSize(16, 16), QSize(40, 12), target, 0);
    EXPECT_EQ(r.total.Left, 0);
    EXPECT_EQ(r.text.Left - r.glyph.Left, 19);  // 16 + spacing 2 + 1
    // 16 + 2 + 40 = 58 is the width of the block that the alignment places. The 1 pixel shift of
    // the caption isn't part of it.
    EXPECT_EQ(r.glyph.Width() + layout.Spacing() + r.text.Width(), 58);
    EXPECT_EQ(r.glyph.Top, 0);
    EXPECT_EQ(r.text.Top, 2 + 1);  // centred on the glyph, then 1 down

    // Rectangles for a 16 x 16 glyph and a 40 x 12 caption. With taTop the glyph starts at 12 + 2
    // = 14 and is centred at (40 - 16) / 2 = 12. In the centred case the block starts at (200 -
    // 58) / 2 = 71 and (40 - 16) / 2 = 12, which puts the caption at 71 + 19 = 90 and 12 + 2 + 1 =
    // 15.
    struct Case {
        TKitTextArrange arrange;
        TKitAlignment alignment;
        TRect text;
        TRect glyph;
    } const cases[] = {
        {TKitTextArrange::taLeft, TKitAlignment::agTopLeft, Rect(1, 3, 41, 15), Rect(42, 0, 58, 16)},
        {TKitTextArrange::taRightTop, TKitAlignment::agTopLeft, Rect(19, 3, 59, 15), Rect(0, 1, 16, 17)},
        {TKitTextArrange::taTop, TKitAlignment::agTopLeft, Rect(1, 1, 41, 13), Rect(12, 14, 28, 30)},
        {TKitTextArrange::taBottomLeft, TKitAlignment::agTopLeft, Rect(1, 19, 41, 31), Rect(0, 0, 16, 16)},
        // The 58 x 16 block centred in 200 x 40.
        {TKitTextArrange::taRight, TKitAlignment::agCenter, Rect(90, 15, 130, 27), Rect(71, 12, 87, 28)},
    };
    for (const Case& c : cases) {
        layout.SetAlignText2Glyph(c.arrange);
        layout.SetAlignment(c.alignment);
        r = KitArrangeGlyphText(&layout, QSize(16, 16), QSize(40, 12), target, 0);
        EXPECT_EQ(r.text, c.text) << int(c.arrange);
        EXPECT_EQ(r.glyph, c.glyph) << int(c.arrange);
    }
    // Offsets move both; spacing only counts with both parts.
    layout.SetAlignText2Glyph(TKitTextArrange::taRight);
    layout.SetAlignment(TKitAlignment::agTopLeft);
    layout.SetOffset(0, 5);
    layout.SetOffset(1, -2);
    // An empty QSize stands for no glyph. The caption then starts at 5 + 1 = 6 and -2 + 1 = -1,
    // with no spacing added.
    r = KitArrangeGlyphText(&layout, QSize(), QSize(40, 12), target, 0);
    EXPECT_EQ(r.text, Rect(6, -1, 46, 11));
    EXPECT_EQ(r.total, r.text);
}

TEST(KitGlyph, TheButtonLayoutsArrowWidensTheCaption) {
    TKitButtonLayout layout;
    EXPECT_EQ(layout.Alignment(), TKitAlignment::agCenter);
    // Replaces the centred default, so that the copy at the end can prove that Assign carried the
    // alignment over.
    layout.SetAlignment(TKitAlignment::agTopLeft);
    const TRect target = Rect(0, 0, 200, 40);
    // Measured before the arrow is switched on, as the base for the comparison below.
    const int plain = KitArrangeGlyphText(&layout, QSize(), QSize(40, 12), target, 0).text.Width();
    int changes = 0;
    layout.OnChange = [&](QObject*) { ++changes; };
    layout.SetArrow(true);
    layout.SetArrowSize(4);
    layout.SetArrowIndent(7);
    layout.SetArrowSize(11);  // outside 2 ... 10
    // Arrow, size 4 and indent 7 report one change apiece. The refused size 11 reports none.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(KitArrangeGlyphText(&layout, QSize(), QSize(40, 12), target, 0).text.Width(), plain + 14);
    layout.SetArrowPosition(TKitArrowPosition::apRightGlyph);
    const TKitGlyphTextRects g = KitArrangeGlyphText(&layout, QSize(16, 16), QSize(40, 12), target, 0);
    // In this position the arrow's 14 pixels are added to the glyph, and the caption keeps its own
    // 40.
    EXPECT_EQ(g.glyph.Width(), 16 + 14);
    EXPECT_EQ(g.text.Width(), 40);

    TKitButtonLayout copy;
    changes = 0;
    copy.OnChange = [&](QObject*) { ++changes; };
    copy.Assign(&layout);
    // Assign takes over several settings but reports them as one change.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(copy.Arrow());
    EXPECT_EQ(copy.ArrowSpace(), 14);
    EXPECT_EQ(copy.Alignment(), TKitAlignment::agTopLeft);
}

TEST(KitGlyph, TheFlatFaceShowsItsEdgeOnlyWhenHotOrPressed) {
    const QRgb face = KitColorToRgb(clBtnFace);
    const QRgb light = KitColorToRgb(clBtnHighlight);
    const QRgb shadow = KitColorToRgb(clBtnShadow);
    using S = TKitUserButtonStyle;
    // Light at the top left with shadow at the bottom right looks raised; the two swapped look
    // sunken.
    struct Case {
        int state;
        bool hot;
        QRgb topLeft;
        QRgb bottomRight;
    } const cases[] = {
        {0, false, face, face},     // idle: no edge
        {0, true, light, shadow},   // hot: raised
        {4, true, shadow, light},   // pushed: sunken
        {6, false, shadow, light},  // dropped: sunken
    };
    for (const Case& c : cases) {
        const QImage image = Face(S::ubsFlat, c.state, c.hot);
        // Edges are sampled 5 pixels along, away from the corners where two edge colours meet.
        EXPECT_EQ(image.pixel(0, 5), c.topLeft) << c.state << c.hot;
        EXPECT_EQ(image.pixel(5, 0), c.topLeft) << c.state << c.hot;
        EXPECT_EQ(image.pixel(19, 5), c.bottomRight) << c.state << c.hot;
        EXPECT_EQ(image.pixel(5, 19), c.bottomRight) << c.state << c.hot;
        EXPECT_EQ(image.pixel(1, 5), face) << "one pixel only";
    }
    // Latched: the checker of white and the face colour, framed sunken.
    const TColor red = 0x0000FF;
    const QImage latched = Face(S::ubsFlat, 3, false, red);
    // Neighbouring pixels alternate, so one column further the colour changes from the face colour
    // to white.
    EXPECT_EQ(latched.pixel(4, 5), qRgb(255, 0, 0));
    EXPECT_EQ(latched.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(latched.pixel(0, 5), shadow);
    // Explorer styles leave the face unfilled.
    EXPECT_EQ(Face(S::ubsExplorer, 0, false).pixel(10, 10), qRgb(1, 2, 3));
    // The content lies 3 inside, one further when pressed.
    QImage scratch(20, 20, QImage::Format_RGB32);
    QPainter p(&scratch);
    EXPECT_EQ(KitPaintButtonFace(p, false, clBtnFace, 0, 0, S::ubsFlat, Rect(0, 0, 20, 20)), Rect(3, 3, 17, 17));
    // Pressing moves the content rectangle by 1 both ways; it stays 14 x 14.
    EXPECT_EQ(KitPaintButtonFace(p, false, clBtnFace, 0, 4, S::ubsFlat, Rect(0, 0, 20, 20)), Rect(4, 4, 18, 18));
}

TEST(KitGlyph, StyleTables) {
    using S = TKitUserButtonStyle;
    struct Case {
        S style;
        int border;
        bool flat;
    } const cases[] = {
        {S::ubsWin31, 3, false},         {S::ubsWin40, 2, false},          {S::ubsClassic, 2, true},
        {S::ubsClassicFlat, 2, true},    {S::ubsFlat, 1, true},            {S::ubsFlatUnColored, 1, false},
        {S::ubsNavigator, 2, true},      {S::ubsExplorer, 1, true},        {S::ubsExplorerColored, 1, true},
        {S::ubsIntegrated, 2, false},    {S::ubsCombo, 1, false},          {S::ubsOffice, 1, true},
        {S::ubsOfficeTransp, 1, true},   {S::ubsWin40Ext, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KitButtonBorderWidth(c.style), c.border) << int(c.style);
        EXPECT_EQ(KitIsFlatStyle(c.style), c.flat) << int(c.style);
        // Starts as ubsWin31, so for the other styles a match proves that the name was really
        // read.
        S read = S::ubsWin31;
        bool themed = false;
        EXPECT_TRUE(KitReadButtonStyle(KitButtonStyleName(c.style), read, themed));
        EXPECT_EQ(read, c.style);
        EXPECT_FALSE(themed);
    }
    // These names have no style of their own: they read as a plain style and set the themed flag,
    // which the names in the table above leave false.
    struct Old {
        const char* name;
        S style;
    } const old[] = {{"ubsWinXP", S::ubsWin40}, {"ubsWinXPCombo", S::ubsCombo}, {"ubsWinXPTool", S::ubsExplorer}};
    for (const Old& o : old) {
        S read = S::ubsFlat;
        bool themed = false;
        EXPECT_TRUE(KitReadButtonStyle(o.name, read, themed));
        EXPECT_EQ(read, o.style);
        EXPECT_TRUE(themed);
    }
    S unchanged = S::ubsFlat;
    bool themed = false;
    // An unknown name is reported by the result, and the caller's style keeps its value.
    EXPECT_FALSE(KitReadButtonStyle("ubsNone", unchanged, themed));
    EXPECT_EQ(unchanged, S::ubsFlat);
}

TEST(KitGlyph, BuiltinGlyphsAreCellsOfTheStrip) {
    for (int n = 1; n <= kKitBuiltinGlyphCount; ++n) {
        const QImage glyph = KitLoadBuiltinGlyph(n);
        EXPECT_EQ(glyph.size(), QSize(13, 14));
        EXPECT_EQ(KitTransparentColor(glyph), qRgb(255, 255, 255));
        // Compares with the next glyph. The remainder leads from the last number back to 1, so no
        // number beyond the strip is asked for.
        EXPECT_NE(glyph, KitLoadBuiltinGlyph(n % kKitBuiltinGlyphCount + 1));
    }
    // Numbers start at 1; 0 and the number after the last both give a null image.
    EXPECT_TRUE(KitLoadBuiltinGlyph(0).isNull());
    EXPECT_TRUE(KitLoadBuiltinGlyph(kKitBuiltinGlyphCount + 1).isNull());
}
