/*
 * Checks a lamp widget through its setters, its rendered images and a grab of its parent. The
 * expected numbers follow one model: the window is the lamp plus twice the total inset, which adds
 * up gap, inner border and outer border, and the result is turned by an angle in tenths of a
 * degree. Widgets are built fresh in each test, and many expectations rest on the defaults of 22 ×
 * 12 for the lamp and 2 for the outer border, so a changed default shifts sizes and pixel
 * positions here.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "common/TestSupport.h"
#include "frontpanel/ui/IAgaloLED.h"

using namespace nemrix;

namespace {

// A parent that paints one flat colour, so the glow over it can be measured.
class TFlatParent : public QWidget {
public:
    // Large enough that the glow rectangle of the halo test (40 … 85 across, 40 … 77 down) lies
    // inside it with a margin of plain grey on each side.
    TFlatParent() { resize(140, 120); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    }
};

}  // namespace

TEST(IAgaloLED, AngleIsStoredBetweenMinus1799And1800) {
    struct Case {
        // Whole turns of 3600 are taken off or added until the value fits: 2700 − 3600 = −900 and
        // 5400 − 3600 = 1800. A half turn has one stored form, so −1800 and −5400 both end as
        // +1800.
        int in, stored;
    } cases[] = {{2700, -900}, {-1800, 1800}, {1800, 1800}, {-1799, -1799}, {3601, 1}, {5400, 1800}, {-5400, 1800}};
    for (const Case& c : cases) {
        TIAgaloLED led;
        led.SetAngle(c.in);
        EXPECT_EQ(led.Angle(), c.stored) << c.in;
    }
}

TEST(IAgaloLED, SizeFollowsTheLampAtRightAngles) {
    TIAgaloLED led;
    led.SetAngle(900);
    led.SetLedWidth(40);
    led.SetLedHeight(20);
    ASSERT_EQ(led.TotalInset(), 2);
    // The border adds 2 on each side, giving 44 × 24, and the quarter turn swaps the two: 24 wide
    // and 44 high.
    EXPECT_EQ(led.size(), QSize(24, 44));
    led.SetBounds(5, 6, 30, 50);
    // SetBounds works backwards from window to lamp. Turned by 90°, the lamp width comes from the
    // window height, 50 − 4 = 46, and the lamp height from the window width, 30 − 4 = 26.
    EXPECT_EQ(led.LedWidth(), 46);
    EXPECT_EQ(led.LedHeight(), 26);
    EXPECT_EQ(led.geometry(), QRect(5, 6, 30, 50));

    led.SetAngle(0);
    led.SetBounds(0, 0, 3, 3);  // too small for the borders: the lamp shrinks to nothing
    EXPECT_EQ(led.LedWidth(), 0);
    EXPECT_EQ(led.LedHeight(), 0);
    // 3 − 4 would be negative, so the lamp stops at 0 and the window is left with its borders
    // alone, 2 + 2 each way. It ends up larger than the 3 × 3 asked for.
    EXPECT_EQ(led.size(), QSize(4, 4));
}

TEST(IAgaloLED, AtOtherAnglesTheWindowKeepsItsComputedSize) {
    TIAgaloLED led;
    led.SetAngle(450);
    const QSize computed(led.ComputedWidth(), led.ComputedHeight());
    // (22 + 4) and (12 + 4) turned by 45°: both round(0.7071 × 42) = 30
    EXPECT_EQ(computed, QSize(30, 30));
    EXPECT_EQ(led.size(), computed);
    // At 45° a requested size is not turned back into lamp sizes. SetBounds, SetWidth, SetHeight
    // and a plain resize all have to leave the computed 30 × 30.
    led.SetBounds(0, 0, 100, 60);
    EXPECT_EQ(led.size(), computed);
    led.SetWidth(80);
    led.SetHeight(80);
    EXPECT_EQ(led.size(), computed);
    // Qt delivers resize events at once only to a visible widget, so the widget is shown before
    // the direct resize is tried.
    led.show();
    led.resize(70, 70);
    EXPECT_EQ(led.size(), computed);
    EXPECT_EQ(led.LedWidth(), 22);
}

TEST(IAgaloLED, ValuesOutsideTheirRangeAreIgnored) {
    TIAgaloLED led;
    // Rejected values are dropped, not clamped: a clamped 11 would leave 10 where the default 5 is
    // expected below.
    for (int v : {0, 11}) led.SetLedPlasticDepth(v);
    for (int v : {0, 11}) led.SetGaloIntensity(v);
    for (int v : {50, -1}) led.SetGaloSize(v);
    for (int v : {-1}) {
        led.SetLedWidth(v);
        led.SetGap(v);
        led.SetOuterBorderDepth(v);
    }
    EXPECT_EQ(led.LedPlasticDepth(), 5);
    EXPECT_EQ(led.GaloIntensity(), 5);
    EXPECT_EQ(led.GaloSize(), 10);
    EXPECT_EQ(led.LedWidth(), 22);
    EXPECT_EQ(led.Gap(), 0);
    EXPECT_EQ(led.OuterBorderDepth(), 2);
    // These lie on the edge of the accepted ranges: 10 passes where 11 was refused, 49 where 50
    // was, and 1 where 0 was.
    led.SetLedPlasticDepth(10);
    led.SetGaloSize(49);
    led.SetGaloIntensity(1);
    EXPECT_EQ(led.LedPlasticDepth(), 10);
    EXPECT_EQ(led.GaloSize(), 49);
    EXPECT_EQ(led.GaloIntensity(), 1);
}

TEST(IAgaloLED, OutlinesOfTheShapes) {
    struct Case {
        TIALedClass cls;
        int lw;
        size_t vertices;
    } cases[] = {{TIALedClass::ialcRound, 89, 178},       {TIALedClass::ialcRect, 22, 4},
                 {TIALedClass::ialcHalfCircle, 30, 62},  {TIALedClass::ialcTriangle, 22, 3},
                 {TIALedClass::ialcRomb, 22, 4},         {TIALedClass::ialcTrapezium, 22, 4}};
    for (const Case& c : cases) {
        TIAgaloLED led;
        led.SetLedClass(c.cls);
        led.SetLedWidth(c.lw);
        // The gap is 0 here, yet each outline still has the full vertex count, so an outline of no
        // width is neither dropped nor simplified.
        for (const auto& outline : led.Outlines()) EXPECT_EQ(outline.size(), c.vertices) << int(c.cls);
    }

    // A rectangle with gap 1, inner border 2 and outer border 3: each outline one step further out.
    TIAgaloLED led;
    led.SetGap(1);
    led.SetInnerBorderStyle(TIABorderLedStyle::iablsUp);
    led.SetInnerBorderDepth(2);
    led.SetOuterBorderDepth(3);
    // 1 + 2 + 3 = 6 on each side, hence 22 + 12 = 34 wide and 12 + 12 = 24 high.
    ASSERT_EQ(led.TotalInset(), 6);
    EXPECT_EQ(led.size(), QSize(34, 24));
    const auto& o = led.IntOutlines();
    // Going outwards, the corner moves by the depth of each ring: 6, then 6 − 1 = 5, then 5 − 2 =
    // 3, then 3 − 3 = 0.
    EXPECT_EQ(o[TIAgaloLED::kLamp][0], QPoint(6, 6));
    EXPECT_EQ(o[TIAgaloLED::kGap][0], QPoint(5, 5));
    EXPECT_EQ(o[TIAgaloLED::kInner][0], QPoint(3, 3));
    EXPECT_EQ(o[TIAgaloLED::kOuter][0], QPoint(0, 0));
    // Vertex 2 is the corner opposite vertex 0. Outlines run along pixel edges, so it is (34, 24)
    // although the last pixel is (33, 23).
    EXPECT_EQ(o[TIAgaloLED::kOuter][2], QPoint(34, 24));

    // Turned by 90° anticlockwise the first corner (top left) goes to the bottom left.
    led.SetAngle(900);
    EXPECT_EQ(led.size(), QSize(24, 34));
    EXPECT_EQ(led.IntOutlines()[TIAgaloLED::kOuter][0], QPoint(0, 34));
}

TEST(IAgaloLED, OuterBorderIsLightAboveAndLeftWhenRaised) {
    KitLoadClassicColors();
    // The two shades lie 0x20 above and below the border colour 0x808080 set in the loop.
    const QRgb light = qRgb(0xA0, 0xA0, 0xA0), dark = qRgb(0x60, 0x60, 0x60);
    struct Case {
        TIABorderLedStyle style;
        int angle;
        QRgb top, left, bottom, right;
    } cases[] = {
        {TIABorderLedStyle::iablsUp, 0, light, light, dark, dark},
        {TIABorderLedStyle::iablsUp, 1800, dark, dark, light, light},
        {TIABorderLedStyle::iablsDown, 0, dark, dark, light, light},
    };
    for (const Case& c : cases) {
        TIAgaloLED led;
        led.SetOuterBorderStyle(c.style);
        led.SetBorderColor(0x808080);
        led.SetLedHeight(14);  // 26 × 18 with the border
        led.SetAngle(c.angle);
        ASSERT_EQ(led.size(), QSize(26, 18));
        for (const QImage& img : {led.OffImage(), led.OnImage()}) {
            // The four probes are the middles of the edges, away from the corners where light and
            // dark meet. The mask removes the alpha byte from the comparison.
            EXPECT_EQ(img.pixel(13, 0) & 0xFFFFFF, c.top & 0xFFFFFF) << c.angle;
            EXPECT_EQ(img.pixel(0, 9) & 0xFFFFFF, c.left & 0xFFFFFF) << c.angle;
            EXPECT_EQ(img.pixel(13, 17) & 0xFFFFFF, c.bottom & 0xFFFFFF) << c.angle;
            EXPECT_EQ(img.pixel(25, 9) & 0xFFFFFF, c.right & 0xFFFFFF) << c.angle;
        }
    }
}

TEST(IAgaloLED, PlasticIsTwiceAsBrightWhenLit) {
    TIAgaloLED led;
    // TColor keeps red in its lowest byte while QRgb keeps it in the third, so 0x0000FF here is
    // read back as 0xFF0000.
    led.SetLedPlasticColor(0x0000FF);
    led.SetLedHeight(14);
    // The centre is at full brightness whatever the noise: 255 + 15 − (0 … 14), clamped.
    EXPECT_EQ(led.OnImage().pixel(13, 9) & 0xFFFFFF, 0xFF0000u);
    // Unlit, the same spot has half the value: 255 / 2 = 127 = 0x7F.
    EXPECT_EQ(led.OffImage().pixel(13, 9) & 0xFFFFFF, 0x7F0000u);
    // Farther out it is darker.
    EXPECT_LT(qRed(led.OnImage().pixel(4, 4)), qRed(led.OnImage().pixel(13, 9)));
}

TEST(IAgaloLED, GapIsDrawnOnlyWhenItHasAWidth) {
    TIAgaloLED led;
    led.SetLedHeight(14);
    auto render = [&](TColor gapColor) {
        // The noise is restarted before each image, so two images can differ only through the gap
        // colour.
        led.SeedNoise(7);
        led.SetGapColor(gapColor);
        return led.OffImage();
    };
    const QImage a = render(0x00FF00);
    const QImage b = render(0xFF0000);
    EXPECT_EQ(a, b);

    led.SetGap(2);
    // The inset is now 2 + 2 = 4, so the window is 22 + 8 = 30 by 14 + 8 = 22. The gap fills rows
    // and columns 2 and 3 behind the border.
    ASSERT_EQ(led.size(), QSize(30, 22));
    const QImage withGap = render(0x00FF00);
    EXPECT_EQ(withGap.pixel(15, 3) & 0xFFFFFF, 0x00FF00u);  // between the border (rows 0, 1) and the lamp
    EXPECT_EQ(withGap.pixel(3, 10) & 0xFFFFFF, 0x00FF00u);
}

TEST(IAgaloLED, NoiseRepeatsWithItsSeed) {
    TIAgaloLED a, b;
    a.SeedNoise(3);
    b.SeedNoise(3);
    a.SetLedPlasticColor(0x00FF00);
    b.SetLedPlasticColor(0x00FF00);
    // Whole images are compared, so any noise that did not come from the seed would show up here.
    EXPECT_EQ(a.OnImage(), b.OnImage());
}

TEST(IAgaloLED, WindowTakesInputOnlyInsideTheOutline) {
    TIAgaloLED led;
    led.SetLedClass(TIALedClass::ialcRound);
    led.SetLedWidth(40);
    led.SetLedHeight(40);
    ASSERT_EQ(led.size(), QSize(44, 44));
    EXPECT_TRUE(led.mask().contains(QPoint(22, 22)));
    // Row 1 lies in the outer border, which takes input as well as the lamp.
    EXPECT_TRUE(led.mask().contains(QPoint(22, 1)));
    // The outline is a circle of radius 22 around (22, 22). This point is about 29.7 away from the
    // centre and the next one about 28.3, so both fall outside.
    EXPECT_FALSE(led.mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(led.mask().contains(QPoint(42, 42)));
}

TEST(IAgaloLED, HaloBrightensTheParentNearALitLamp) {
    TFlatParent parent;
    auto* led = new TIAgaloLED(&parent);
    led->SetLedHeight(14);
    led->move(50, 50);  // 26 × 18
    led->SetLedOn(true);
    led->SetGaloON(true);
    const QRgb grey = qRgb(0x40, 0x40, 0x40);
    const QRect haloRect = led->HaloRect();
    // The glow reaches the default size of 10 beyond the window on each side: 50 − 10 = 40, 26 +
    // 20 = 46 and 18 + 20 = 38.
    ASSERT_EQ(haloRect, QRect(40, 40, 46, 38));

    const QImage lit = parent.grab().toImage();
    EXPECT_GT(qRed(lit.pixel(45, 59)), 0x40);           // left of the lamp, inside the glow
    EXPECT_EQ(qGreen(lit.pixel(45, 59)), 0x40);         // only the lamp's colour is added
    EXPECT_EQ(lit.pixel(41, 41) & 0xFFFFFF, grey & 0xFFFFFF);  // corner: outside the ellipse
    // Nothing outside the halo rectangle may change, because a parent that repaints only that
    // rectangle would leave stray pixels behind.
    for (int y = 0; y < lit.height(); ++y)
        for (int x = 0; x < lit.width(); ++x)
            if (!haloRect.contains(x, y)) { ASSERT_EQ(lit.pixel(x, y) & 0xFFFFFF, grey & 0xFFFFFF) << x << "," << y; }

    // The glow needs both switches. Each is turned off in turn while the other stays on, and the
    // probe must return to the parent's grey.
    led->SetGaloON(false);
    const QImage off = parent.grab().toImage();
    EXPECT_EQ(off.pixel(45, 59) & 0xFFFFFF, grey & 0xFFFFFF);

    led->SetGaloON(true);
    led->SetLedOn(false);
    EXPECT_EQ(parent.grab().toImage().pixel(45, 59) & 0xFFFFFF, grey & 0xFFFFFF);
}
