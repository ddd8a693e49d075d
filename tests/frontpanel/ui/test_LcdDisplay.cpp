/*
 * Checks a seven-segment display by comparing its rendered picture with the digit images it keeps
 * for 0 to 9. The value becomes a text, the text is cut to the number of digits, and each
 * character picks an image that is centred in its cell. The tests work on offscreen images with
 * the default 168 × 36 display and 20 × 30 digits, and they also cover when the images are rebuilt
 * after a change of segment, size or colour.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "frontpanel/ui/LcdDisplay.h"

using namespace nemrix;

namespace {
QRgb Rgb(TColor c) { return KitColorToRgb(c) & 0xFFFFFF; }
}  // namespace

TEST(LcdDisplay, ValueIsShownWithLeadingZerosCutToTheDigits) {
    struct Case {
        int digits, value;
        std::vector<int> shown;  // −1: an empty cell
    } cases[] = {{6, 42, {0, 0, 0, 0, 4, 2}}, {2, 123, {1, 2}}, {3, -42, {-1, 0, 4}}, {1, 7, {7}}};
    for (const Case& c : cases) {
        TLcdDisplay lcd;
        lcd.SetNumDigits(c.digits);
        lcd.SetValue(c.value);
        const QImage img = lcd.RenderImage();
        // With six digits a cell is 168 / 6 = 28 wide, so the first digit starts at x = (28 − 20)
        // / 2 = 4 and the next ones follow 28 apart, all at y = 3.
        const int cell = 168 / c.digits;
        const int y = (36 - 30) / 2;
        int x = (cell - 20) / 2;
        for (int d : c.shown) {
            const QImage got = img.copy(x, y, 20, 30);
            if (d < 0) {
                QImage empty(20, 30, QImage::Format_RGB32);
                empty.fill(KitColor(0x008080));
                EXPECT_EQ(got, empty) << c.value;
            } else {
                EXPECT_EQ(got, lcd.DigitImage(d)) << c.value << " digit " << d;
            }
            x += cell;
        }
    }
    TLcdDisplay lcd;
    lcd.SetNumDigits(6);
    lcd.SetValue(42);
    EXPECT_EQ(lcd.ValueText(), QStringLiteral("000042"));
}

TEST(LcdDisplay, NoDigitsShowOnlyTheBackground) {
    // Zero and negative counts must both give no cells at all, without the cell width being
    // divided by them. The value 88 would light everything if a digit were drawn.
    for (int n : {0, -3}) {
        TLcdDisplay lcd;
        lcd.SetNumDigits(n);
        lcd.SetValue(88);
        QImage expected(168, 36, QImage::Format_RGB32);
        expected.fill(KitColor(0x008080));
        EXPECT_EQ(lcd.RenderImage(), expected) << n;
    }
}

TEST(LcdDisplay, SegmentCorners) {
    // The middle bar is centred on 30 / 2 = 15 and reaches 5 / 2 = 2 up and down. Its slanted ends
    // are 5 − 1 = 4 long, so the straight part runs from 4 to 19 − 4 = 15.
    EXPECT_EQ(TLcdDisplay::SegmentPolygon(4, 20, 30, 5),
              QPolygon({QPoint(0, 15), QPoint(4, 13), QPoint(15, 13), QPoint(19, 15), QPoint(15, 17), QPoint(4, 17)}));
    EXPECT_EQ(TLcdDisplay::SegmentPolygon(1, 20, 30, 5),
              QPolygon({QPoint(0, 0), QPoint(19, 0), QPoint(15, 4), QPoint(4, 4)}));
    // The bottom bar mirrors the top one: its long side lies on the last row, 29, and its short
    // side on 29 − 4 = 25.
    EXPECT_EQ(TLcdDisplay::SegmentPolygon(7, 20, 30, 5),
              QPolygon({QPoint(0, 29), QPoint(4, 25), QPoint(15, 25), QPoint(19, 29)}));
}

TEST(LcdDisplay, DigitImagesLightTheirSegments) {
    TLcdDisplay lcd;
    const QRgb on = Rgb(0x00FF00), off = Rgb(0x008000);
    struct Probe {
        QPoint at;
        int segment;  // a … g as 0 … 6
    } probes[] = {{{10, 2}, 0}, {{17, 8}, 1}, {{17, 22}, 2}, {{10, 27}, 3}, {{2, 22}, 4}, {{2, 8}, 5}, {{10, 15}, 6}};
    const char* lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    for (int d = 0; d < 10; ++d)
        for (const Probe& p : probes) {
            // The index is turned into its letter and looked up in the digit's list: segment 6 is
            // 'g', which is missing from "abcdef", so digit 0 must show it in the unlit colour,
            // not in the background colour.
            const bool shouldLight = std::string(lit[d]).find(char('a' + p.segment)) != std::string::npos;
            EXPECT_EQ(lcd.DigitImage(d).pixel(p.at) & 0xFFFFFF, shouldLight ? on : off) << d << " " << p.segment;
        }
}

TEST(LcdDisplay, SegmentChangesRebuildOnlyTheSegmentImage) {
    TLcdDisplay lcd;
    ASSERT_TRUE(lcd.BisteSeg7);
    std::array<int, 10> before{};
    // Images were already built before this point, so the counts are compared with a baseline and
    // not with zero.
    for (int i = 0; i < 10; ++i) before[size_t(i)] = lcd.BuildCount(i);

    // Storing the value a segment already has must not cost a rebuild.
    lcd.SetSeg(3, false);  // its current value
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lcd.BuildCount(i), before[size_t(i)]);

    lcd.SetSeg(1, true);
    // Image 0 serves as the segment image in this mode. After the change it shows the stored
    // segment states in place of the digit 0, which is why b is unlit below.
    EXPECT_EQ(lcd.BuildCount(0), before[0] + 1);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(lcd.BuildCount(i), before[size_t(i)]);
    EXPECT_EQ(lcd.DigitImage(0).pixel(10, 2) & 0xFFFFFF, Rgb(0x00FF00));   // a lit
    EXPECT_EQ(lcd.DigitImage(0).pixel(10, 15) & 0xFFFFFF, Rgb(0x008000));  // g unlit
    EXPECT_EQ(lcd.DigitImage(0).pixel(17, 8) & 0xFFFFFF, Rgb(0x008000));   // b unlit

    // A state stored as another byte than 1 is unlit.
    lcd.StoreSegByte(1, 2);
    // The byte is stored directly, so the images are rebuilt by hand before the pixel is read.
    lcd.BuildDigitBitmaps();
    EXPECT_FALSE(lcd.Seg(1));
    EXPECT_EQ(lcd.DigitImage(0).pixel(10, 2) & 0xFFFFFF, Rgb(0x008000));
}

TEST(LcdDisplay, GeometryAndColourChangesRebuild) {
    TLcdDisplay lcd;
    lcd.BisteSeg7 = false;
    lcd.SetDigitWidth(12);
    lcd.SetDigitHeight(18);
    lcd.SetLightOnColor(0x0000FF);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(lcd.DigitImage(d).size(), QSize(12, 18));
    // The centre of the 12 × 18 digit lies on the middle bar, which an 8 lights. 0x0000FF is red
    // in TColor order.
    EXPECT_EQ(lcd.DigitImage(8).pixel(6, 9) & 0xFFFFFF, Rgb(0x0000FF));
    lcd.SetBackgroundColor(0x000000);
    // 17 / 2 + 1 = 9 is half height at the left edge, where the background shows even though an 8
    // lights all its segments.
    EXPECT_EQ(lcd.DigitImage(8).pixel(0, 17 / 2 + 1) & 0xFFFFFF, Rgb(0x000000) & 0xFFFFFF);
}
