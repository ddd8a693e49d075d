// The LED label: its text by style, auto size, painting through the bevel on its colour or see-
// through, the disabled look and the immediate repaint of a new value; offscreen, in pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "uikit/KitBevel.h"
#include "uikit/KitLED.h"
#include "uikit/ui/KitLEDLabel.h"

using namespace nemrix;

namespace {

constexpr QRgb kActive = 0xFFFF0000;    // $0000FF
constexpr QRgb kInactive = 0xFF00FF00;  // $00FF00
constexpr QRgb kParent = 0xFFFFFF00;    // yellow parent
constexpr QRgb kBorder = 0xFF0000FF;    // $FF0000, blue bevel border

// A parent of its own colour with an LED label on it in distinct colours.
struct TLabelOnParent {
    QWidget parent;
    TKitLEDLabel* label;
    TLabelOnParent() {
        parent.resize(200, 100);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(kParent));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        label = new TKitLEDLabel(&parent);
        label->setGeometry(0, 0, 150, 60);
        label->LED()->SetColorProp(0, 0x0000FF);
        label->LED()->SetColorProp(1, 0x00FF00);
        label->SetBevelBorderInnerWidth(3);
        label->SetBevelBorderColor(0xFF0000);
    }
    QImage Shot() {
        QImage image(parent.size(), QImage::Format_RGB32);
        parent.render(&image);
        return image;
    }
    static int Count(const QImage& image, QRgb colour, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
        return n;
    }
};

TEST(KitLEDLabel, ConstructionValues) {
    TKitLEDLabel label;
    EXPECT_FALSE(label.Transparent());
    EXPECT_EQ(label.Color(), clBlack);
    EXPECT_EQ(label.Digits(), 2);
    EXPECT_FALSE(label.AutoSize());
    EXPECT_EQ(label.Style(), TKitLEDStyle::lsString);
    EXPECT_EQ(label.Value(), 0);
    // The colour reaches the LED's background.
    label.SetColor(0x404040);
    EXPECT_EQ(label.LED()->BackgroundColor(), 0x404040u);
}

TEST(KitLEDLabel, TextByStyle) {
    struct TCase {
        int value, digits;
        const char* text;
    };
    const TCase table[] = {
        {7, 3, "007"}, {1234, 3, "---"}, {-5, 3, "0-5"}, {42, 2, "42"}, {0, 1, "0"}, {-12, 3, "-12"}, {-123, 3, "---"},
    };
    TKitLEDLabel label;
    label.SetCaption("AB");
    EXPECT_EQ(label.LEDText(), "AB");
    label.SetStyle(TKitLEDStyle::lsInteger);
    for (const TCase& c : table) {
        label.SetDigits(c.digits);
        label.SetValue(c.value);
        EXPECT_EQ(label.LEDText(), c.text) << c.value;
    }
    label.SetDigits(0);  // refused
    EXPECT_EQ(label.Digits(), 3);
}

TEST(KitLEDLabel, AutoSizeFromTheTextAndTheBevel) {
    // The LED display's settings: Horzsize 8, Vertsize 5, Thickness 2, an inner border of 3.
    TKitLEDLabel label;
    label.SetBevelBorderInnerWidth(3);
    label.SetBevelBorderColor(clBlack);
    label.LED()->SetByteProp(3, 5);
    label.LED()->SetByteProp(1, 8);
    label.SetCaption("12\r345");
    label.SetAutoSize(true);
    EXPECT_EQ(label.size(), QSize(61, 54));
    label.SetCaption("1");
    EXPECT_EQ(label.size(), QSize(18 + 7, 24 + 6));
    // A loaded label sizes itself once loading ends.
    TKitLEDLabel loaded;
    loaded.BeginLoading();
    loaded.SetCaption("88");
    loaded.SetAutoSize(true);
    EXPECT_NE(loaded.size(), QSize(2 * 19 + 1, 28));
    loaded.Loaded();
    EXPECT_EQ(loaded.size(), QSize(2 * 19 + 1, 28));
}

TEST(KitLEDLabel, OpaqueAndSeeThroughPainting) {
    TLabelOnParent f;
    // An empty caption: the bevel's border and the label's colour, no segment.
    QImage shot = f.Shot();
    const QRect inner(3, 3, 144, 54);
    EXPECT_EQ(shot.pixel(0, 0), kBorder);
    EXPECT_EQ(shot.pixel(149, 59), kBorder);
    EXPECT_EQ(f.Count(shot, 0xFF000000, inner), inner.width() * inner.height());

    // "8" opaque: lit segments, dither and black between them, nothing of the parent inside.
    f.label->SetCaption("8");
    shot = f.Shot();
    EXPECT_GT(f.Count(shot, kActive, inner), 0);
    EXPECT_GT(f.Count(shot, kInactive, inner), 0);  // the dots and diagonals stay unlit
    EXPECT_EQ(f.Count(shot, kParent, inner), 0);
    // Top bar of the first cell: (4..15, 2..4) in the cell, the cell at the inner corner.
    EXPECT_EQ(shot.pixel(3 + 9, 3 + 3), kActive);

    // See-through: the label's colour gives way to the parent between the segments.
    f.label->SetTransparent(true);
    shot = f.Shot();
    EXPECT_EQ(shot.pixel(3 + 9, 3 + 3), kActive);
    EXPECT_EQ(shot.pixel(3, 3), kParent);  // the cell's corner
    EXPECT_EQ(shot.pixel(100, 40), kParent);  // beyond the text
    EXPECT_GT(f.Count(shot, kInactive, inner), 0);
    EXPECT_EQ(f.Count(shot, 0xFF000000, inner), 0);
}

// See-through, the label shows exactly its opaque picture with every pixel of its colour replaced by
// what lies under it: with cells kept as pictures and with segments beyond their cells (no
// thickness), over a patterned parent, for texts longer and higher than the label, a look whose
// unlit or lit colour is the label's, and disabled digits.
TEST(KitLEDLabel, SeeThroughIsTheOpaquePictureWithoutItsColour) {
    struct TLook {
        int thick, horz, vert;
        bool pictures;
    };
    const TLook looks[] = {{2, 8, 5, true}, {0, 9, 7, false}};
    const TColor colours[][3] = {{0x0000FF, 0x00FF00, 0x000000}, {0x0000FF, 0x404040, 0x404040},
                                 {0x00FF00, 0x008000, 0x00FF00}};
    const char* const captions[] = {"12.5 V", "0123456789ABCDEF:-+", "1\r2\r3"};
    QImage pattern(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb(30 * x, 50 * y, 64 + 16 * (x ^ y)));
    for (const TLook& look : looks) {
        for (const auto& colour : colours) {
            for (const char* caption : captions) {
                for (const bool enabled : {true, false}) {
                    TLabelOnParent f;
                    QPalette pal = f.parent.palette();
                    pal.setBrush(QPalette::Window, QBrush(pattern));
                    f.parent.setPalette(pal);
                    f.label->setGeometry(7, 9, 150, 60);
                    f.label->LED()->SetByteProp(2, look.thick);
                    f.label->LED()->SetByteProp(1, look.horz);
                    f.label->LED()->SetByteProp(3, look.vert);
                    f.label->LED()->SetColorProp(0, colour[0]);
                    f.label->LED()->SetColorProp(1, colour[1]);
                    f.label->SetColor(colour[2]);
                    f.label->SetCaption(caption);
                    f.label->setEnabled(enabled);
                    ASSERT_EQ(f.label->LED()->CellsArePictures(), look.pictures) << look.thick;
                    const QImage opaque = f.Shot();
                    f.label->SetTransparent(true);
                    const QImage seeThrough = f.Shot();
                    f.label->hide();
                    const QImage under = f.Shot();
                    const QRgb key = KitColor(colour[2]).rgb();
                    const QRect inner = f.label->geometry().adjusted(3, 3, -3, -3);
                    int differing = 0, keyed = 0;
                    for (int y = inner.top(); y <= inner.bottom(); ++y) {
                        for (int x = inner.left(); x <= inner.right(); ++x) {
                            const bool isKey = opaque.pixel(x, y) == key;
                            keyed += isKey;
                            differing += seeThrough.pixel(x, y) != (isKey ? under.pixel(x, y) : opaque.pixel(x, y));
                        }
                    }
                    EXPECT_EQ(differing, 0) << look.thick << " " << caption << " " << enabled << " " << colour[2];
                    EXPECT_GT(keyed, 0);
                }
            }
        }
    }
}

TEST(KitLEDLabel, DisabledDigits) {
    TLabelOnParent f;
    f.label->SetCaption("88");
    f.label->setEnabled(false);
    const QRect inner(3, 3, 144, 54);
    EXPECT_EQ(f.Count(f.Shot(), kActive, inner), 0);
    EXPECT_GT(f.Count(f.Shot(), kInactive, inner), 0);
    f.label->LED()->SetDisabledDigits(false);
    EXPECT_GT(f.Count(f.Shot(), kActive, inner), 0);
}

TEST(KitLEDLabel, NewValuePaintsAtOnceOnlyAsInteger) {
    TLabelOnParent f;
    f.parent.show();
    QCoreApplication::processEvents();
    const int before = f.label->PaintCount();
    f.label->SetValue(5);  // lsString: nothing painted now
    EXPECT_EQ(f.label->PaintCount(), before);
    f.label->SetStyle(TKitLEDStyle::lsInteger);
    QCoreApplication::processEvents();
    const int shown = f.label->PaintCount();
    f.label->SetValue(6);
    EXPECT_EQ(f.label->PaintCount(), shown + 1);
    f.label->SetValue(6);  // unchanged
    EXPECT_EQ(f.label->PaintCount(), shown + 1);
}

}  // namespace
