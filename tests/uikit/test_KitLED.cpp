// The sixteen-segment LED painter: segment polygons as data, the character codes, the shared
// checkerboard and the unlit cell, and DrawLEDText's cells, lines, rules and blinking in pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "uikit/KitLED.h"

namespace nemrix {
namespace {

using TSegment = TKitLED::TSegment;

TSegment Points(std::initializer_list<QPoint> points) {
    TSegment s;
    std::copy(points.begin(), points.end(), s.begin());
    return s;
}

bool Empty(const TSegment& s) {
    return std::all_of(s.begin(), s.end(), [&s](QPoint p) { return p == s[0]; });
}

QRect Bounds(const TSegment& s) {
    int l = s[0].x(), t = s[0].y(), r = l, b = t;
    for (QPoint p : s) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r, b));
}

constexpr QRgb kActive = 0xFFFF0000;      // ActiveColor red
constexpr QRgb kInactive = 0xFF00FF00;    // InActiveColor green
constexpr QRgb kBackground = 0xFF0000FF;  // background blue

// An LED painter in distinct colours and the image it draws the text into.
struct TCells {
    TKitLED led;
    QImage image;
    TCells() {
        led.SetColorProp(0, 0x0000FF);
        led.SetColorProp(1, 0x00FF00);
        led.SetColorProp(2, 0xFF0000);
    }
    void Draw(const std::string& text, bool enabled = true, int cells = 6) {
        image = QImage(led.CellWidth() * cells, led.CellHeight() * 2, QImage::Format_RGB32);
        image.fill(kBackground);
        QPainter p(&image);
        led.DrawLEDText(&p, Rect(0, 0, image.width(), image.height()), true, enabled, text);
    }
    // Active pixels inside the cell (column, row).
    std::vector<QPoint> LitIn(int column, int row = 0) const {
        std::vector<QPoint> lit;
        for (int y = 0; y < led.CellHeight(); ++y)
            for (int x = 0; x < led.CellWidth(); ++x)
                if (image.pixel(column * led.CellWidth() + x, row * led.CellHeight() + y) == kActive)
                    lit.emplace_back(x, y);
        return lit;
    }
    // The centre of a bar or dot's polygon, lit or not.
    bool Lit(int column, int segment) const {
        const QPoint c = Bounds(led.SegmentPolygons()[segment]).center();
        return image.pixel(column * led.CellWidth() + c.x(), c.y()) == kActive;
    }
};

TEST(KitLED, GeometryOfTheConstructionValues) {
    TKitLED led;
    EXPECT_EQ(led.Thickness(), 2);
    EXPECT_EQ(led.Horzsize(), 9);
    EXPECT_EQ(led.Vertsize(), 7);
    EXPECT_EQ(led.ActiveColor(), clLime);
    EXPECT_EQ(led.InActiveColor(), clGreen);
    EXPECT_TRUE(led.DisabledDigits());
    EXPECT_EQ(led.CellWidth(), 19);
    EXPECT_EQ(led.CellHeight(), 28);
    const auto s = led.SegmentPolygons();
    EXPECT_EQ(s[0], Points({{4, 3}, {5, 2}, {14, 2}, {15, 3}, {14, 4}, {5, 4}}));
    EXPECT_EQ(Bounds(s[15]), QRect(QPoint(7, 23), QPoint(9, 25)));
    EXPECT_EQ(s[15], Points({{9, 23}, {9, 25}, {7, 25}, {7, 23}, {7, 23}, {7, 23}}));
    // Upper right: vertical bar at (H + 3T, 2T) = (15, 4), length 7, half thickness 1.
    EXPECT_EQ(s[2], Points({{16, 4}, {17, 5}, {17, 12}, {16, 13}, {15, 12}, {15, 5}}));
    // Upper-left diagonal from (c - t, V + 2T) = (7, 11) by (-2, -5) with k 1.
    EXPECT_EQ(s[9], Points({{7, 11}, {6, 11}, {5, 7}, {5, 6}, {6, 6}, {7, 10}}));
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(Empty(s[i])) << i;
}

TEST(KitLED, DiagonalsRoundHalvesToEvenAndVanishWithoutWidth) {
    struct TCase {
        int thickness, horz;
        int q, k;  // expected: the right diagonals' offset from c and the diagonal's cut
    };
    // T 3: q = round(4.5) = 4, k = round(1.5) = 2; T 5: q = round(7.5) = 8, k = round(2.5) = 2.
    for (const TCase& c : {TCase{3, 9, 4, 2}, TCase{5, 15, 8, 2}, TCase{2, 9, 3, 1}}) {
        TKitLED led;
        led.SetByteProp(2, c.thickness);
        led.SetByteProp(1, c.horz);
        const int T = c.thickness, V = led.Vertsize(), centre = 2 * T + c.horz / 2;
        const auto s = led.SegmentPolygons();
        EXPECT_EQ(s[10][0], QPoint(centre + c.q, V + 2 * T)) << T;
        // Upper-right diagonal goes right and up: its second point is k to the right.
        EXPECT_EQ(s[10][1], QPoint(centre + c.q + c.k, V + 2 * T)) << T;
    }
    TKitLED flat;
    flat.SetByteProp(2, 4);
    flat.SetByteProp(1, 8);  // T - h = 0: no horizontal extent
    const auto s = flat.SegmentPolygons();
    for (int i = 9; i <= 12; ++i) EXPECT_TRUE(Empty(s[i])) << i;
    EXPECT_FALSE(Empty(s[7]));
}

TEST(KitLED, CodeTable) {
    struct TCase {
        const char* chars;
        uint16_t code;
    };
    const TCase table[] = {
        {"\"", 0x0082}, {"'", 0x0080}, {"(<", 0x1400}, {")>", 0x0A00}, {"*", 0x1F80}, {"+", 0x0188},
        {"-", 0x0008},  {".", 0x8000}, {"/", 0x0C00},  {"0", 0x1277},  {"1Ii", 0x0180}, {"2", 0x005D},
        {"3", 0x006D},  {"4", 0x002E}, {"5Ss", 0x006B}, {"6Gg", 0x007B}, {"7", 0x0025}, {"8", 0x007F},
        {"9", 0x006F},  {":", 0xA000}, {"=", 0x0048},  {"Aa", 0x003F},  {"Bb", 0x01ED}, {"Cc[", 0x0053},
        {"Dd", 0x01E5}, {"Ee", 0x005B}, {"Ff", 0x001B}, {"Hh", 0x003E}, {"Jj", 0x0074}, {"Kk", 0x141A},
        {"Ll", 0x0052}, {"Mm", 0x0636}, {"Nn", 0x1236}, {"Oo", 0x0077}, {"Pp", 0x001F}, {"Qq", 0x1077},
        {"Rr", 0x101F}, {"Tt", 0x0181}, {"Uu", 0x0076}, {"Vv", 0x0C12}, {"Ww", 0x1836}, {"Xx", 0x1E00},
        {"Yy", 0x0700}, {"Zz", 0x0C41}, {"\\", 0x1200}, {"]", 0x0065}, {"_", 0x0040},
        {" %!?@#", 0x0000}, {"\xE4\xFF", 0x0000},
    };
    for (const TCase& c : table)
        for (const char* ch = c.chars; *ch; ++ch)
            EXPECT_EQ(TKitLED::SegmentCode(static_cast<unsigned char>(*ch)), c.code) << *ch;
}

TEST(KitLED, CheckerboardAndUnlitCell) {
    TKitLED led;
    led.SetColorProp(1, 0x00FF00);
    led.SetColorProp(2, 0xFF0000);
    led.UnlitImage();
    const QImage& pattern = TKitLED::Pattern();
    ASSERT_EQ(pattern.size(), QSize(8, 8));
    EXPECT_EQ(pattern.pixel(0, 0), kInactive);
    EXPECT_EQ(pattern.pixel(1, 0), kBackground);
    EXPECT_EQ(pattern.pixel(0, 1), kBackground);
    EXPECT_EQ(pattern.pixel(1, 1), kInactive);

    // The same pair again reuses the pattern; a new inactive colour rebuilds it.
    const int builds = TKitLED::PatternBuildCount();
    led.SetColorProp(0, 0x0000FF);  // the active colour is not part of the pattern
    EXPECT_EQ(TKitLED::PatternBuildCount(), builds);
    led.SetColorProp(1, 0x00FFFF);
    EXPECT_EQ(TKitLED::PatternBuildCount(), builds + 1);
    EXPECT_EQ(TKitLED::Pattern().pixel(0, 0), 0xFFFFFF00);
    led.SetColorProp(1, 0x00FF00);

    // The unlit cell: background where no segment is, the dither inside the segments, no
    // active pixel anywhere.
    const QImage& unlit = led.UnlitImage();
    ASSERT_EQ(unlit.size(), QSize(19, 28));
    EXPECT_EQ(unlit.pixel(0, 0), kBackground);
    // Inside the top bar (y 3): where x + y is odd the background, where even the inactive colour.
    EXPECT_EQ(unlit.pixel(8, 3), kBackground);
    EXPECT_EQ(unlit.pixel(9, 3), kInactive);
    for (int y = 0; y < unlit.height(); ++y)
        for (int x = 0; x < unlit.width(); ++x) ASSERT_NE(unlit.pixel(x, y), kActive);
}

TEST(KitLED, CellsLinesAndExtent) {
    TCells cells;
    cells.Draw("12:34");
    EXPECT_EQ(cells.led.Columns(), 5);
    EXPECT_EQ(cells.led.Lines(), 1);
    // Every one of the five cells carries the unlit image; the sixth stays background.
    for (int c = 0; c < 5; ++c) EXPECT_NE(cells.image.pixel(c * 19 + 9, 3), kBackground) << c;
    EXPECT_EQ(cells.image.pixel(2 * 19 + 9, 3), kInactive);  // the colon's top bar stays unlit
    EXPECT_EQ(cells.image.pixel(5 * 19 + 9, 3), kBackground);
    // The colon: segments 13 and 15 only.
    // (The dots sit on the middle and bottom bars, and the diagonals are too thin for a centre
    // probe: those are covered by the bounds below.)
    for (int n : {0, 1, 2, 4, 5, 7, 8, 14}) EXPECT_FALSE(cells.Lit(2, n)) << n;
    EXPECT_TRUE(cells.Lit(2, 13));
    EXPECT_TRUE(cells.Lit(2, 15));
    const auto segments = cells.led.SegmentPolygons();
    const QRect dots = Bounds(segments[13]) | Bounds(segments[15]);
    for (QPoint p : cells.LitIn(2)) EXPECT_TRUE(dots.adjusted(-1, -1, 1, 1).contains(p)) << p.x() << "," << p.y();

    // "1" "2" CR "3" "4" "5": three cells by two.
    cells.Draw("12\r345");
    EXPECT_EQ(cells.led.Columns(), 3);
    EXPECT_EQ(cells.led.Lines(), 2);
    EXPECT_TRUE(cells.Lit(0, 7));                    // "1" in the first row
    EXPECT_EQ(cells.image.pixel(9, 28 + 3), kActive);          // "3" lights the top bar on row 2
    EXPECT_EQ(cells.image.pixel(19 * 2 + 9, 28 + 3), kActive);  // "5" lights the top bar on row 2
    EXPECT_NE(cells.image.pixel(19 * 2 + 9, 3), kActive);       // row 1 has no third cell
    EXPECT_EQ(cells.led.LEDTextExtent("12\r345", 0), Rect(0, 0, 3 * 19 + 1, 2 * 28));
    EXPECT_EQ(cells.led.LEDTextExtent("", 0), Rect(0, 0, 19 + 1, 28));
    EXPECT_EQ(cells.led.LEDTextExtent("12\r345", 3), Rect(0, 0, 3 * 19 + 1 + 6, 2 * 28 + 6));

    // Characters below 32 other than CR take no cell.
    cells.Draw(std::string("1\t\n2\x01", 5));
    EXPECT_EQ(cells.led.Columns(), 2);
    EXPECT_EQ(cells.led.Lines(), 1);
    EXPECT_TRUE(cells.Lit(1, 0));  // "2" in the second cell
}

TEST(KitLED, SmallCellsLightOnlyTheBars) {
    TCells cells;
    cells.led.SetByteProp(3, 3);  // Vertsize 3
    cells.Draw("X");
    EXPECT_TRUE(cells.LitIn(0).empty());
    cells.Draw("T");  // top bar and the two centre bars: only the top bar
    EXPECT_TRUE(cells.Lit(0, 0));
    EXPECT_FALSE(cells.Lit(0, 7));
    EXPECT_FALSE(cells.Lit(0, 8));
    cells.led.SetByteProp(3, 7);
    cells.Draw("T");
    EXPECT_TRUE(cells.Lit(0, 7));
}

TEST(KitLED, DisabledAndBlinkingDigits) {
    TCells cells;
    cells.Draw("8", false);
    EXPECT_TRUE(cells.LitIn(0).empty());
    cells.led.SetDisabledDigits(false);
    cells.Draw("8", false);
    EXPECT_TRUE(cells.Lit(0, 3));

    cells.led.StartBlink();
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        cells.Draw("8");
        shown.push_back(!cells.LitIn(0).empty());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    cells.led.StopBlink();
    for (int i = 0; i < 2; ++i) {
        cells.Draw("8");
        EXPECT_TRUE(cells.Lit(0, 3)) << i;
    }
}

TEST(KitLED, SettersNotifyOnChangesAndAssignCopies) {
    TKitLED led;
    int notified = 0;
    led.OnChange = [&](QObject*) { ++notified; };
    led.SetByteProp(1, 9);  // unchanged
    led.SetColorProp(0, clLime);
    EXPECT_EQ(notified, 0);
    led.SetByteProp(1, 12);
    led.SetColorProp(2, 0x123456);
    led.SetDisabledDigits(false);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(led.UnlitImage().width(), 12 + 10);
    led.SetByteProp(3, 300);  // a byte
    EXPECT_EQ(led.Vertsize(), 255);

    TKitLED copy;
    copy.SetColorProp(2, 0x654321);
    int copies = 0;
    copy.OnChange = [&](QObject*) { ++copies; };
    copy.Assign(&led);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(copy.Horzsize(), 12);
    EXPECT_EQ(copy.Vertsize(), 255);
    EXPECT_FALSE(copy.DisabledDigits());
    EXPECT_EQ(copy.BackgroundColor(), 0x654321u);  // the background is the owner's
}

}  // namespace
}  // namespace nemrix
