// The seven-segment painter of the LED label: which segments a character lights, and that lit
// and unlit segments take their colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "uikit/KitLED.h"

namespace nemrix {
namespace {

TEST(KitLED, SegmentsOfCharacters) {
    EXPECT_EQ(TKitLED::Segments('8'), 0x7F);
    EXPECT_EQ(TKitLED::Segments('1'), 0x06);
    EXPECT_EQ(TKitLED::Segments('-'), 0x40);
    EXPECT_EQ(TKitLED::Segments('a'), TKitLED::Segments('A'));
    EXPECT_EQ(TKitLED::Segments(' '), 0);
    EXPECT_EQ(TKitLED::Segments('V'), 0);
}

TEST(KitLED, LitAndUnlitSegmentsTakeTheirColours) {
    TKitLED led;
    led.SetColorProp(0, 0x0000FF);  // lit: red
    led.SetColorProp(1, 0x808080);  // unlit: grey
    led.SetByteProp(1, 10);
    led.SetByteProp(2, 2);
    led.SetByteProp(3, 10);
    led.SetByteProp(3, 300);  // limited to 255
    EXPECT_EQ(led.GetByteProp(3), 255);
    led.SetByteProp(3, 10);
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    led.Paint(p, image.rect(), "1 ");
    p.end();
    const int y = (40 - led.CellHeight()) / 2;
    const int x = 2;  // one thickness in
    // "1": b lit, a unlit; the blank: everything unlit.
    EXPECT_EQ(image.pixel(x + 2 + 10, y + 2 + 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(x + 2 + 5, y), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(x + led.CellWidth() + 2 + 10, y + 2 + 5), qRgb(128, 128, 128));
}

}  // namespace
}  // namespace nemrix
