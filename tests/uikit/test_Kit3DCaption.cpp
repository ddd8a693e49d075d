// 3D and effect captions: descriptions, measuring, turning and the drawing passes. The passes are
// checked against the plain text drawn by the same painter, so no glyph shape is assumed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/Fonts.h"
#include "uikit/Kit3DCaption.h"

using namespace nemrix;

namespace {

constexpr int kW = 80, kH = 30;

QFont TestFont() {
    QFont font = platform::MakeFont(QStringLiteral("Arial"), 14);
    font.setStyleStrategy(QFont::NoAntialias);  // whole pixels in the text's colour
    return font;
}

QImage Canvas() {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The plain text in one colour at an offset, as the reference of a pass.
QImage Plain(int dx, int dy, QRgb color) {
    QImage image = Canvas();
    QPainter p(&image);
    p.setFont(TestFont());
    TRect r = Rect(2 + dx, 2 + dy, kW + dx, kH + dy);
    KitDrawText(p, QStringLiteral("Ag"), r, DT_NOCLIP, KitRgbToColor(color));
    return image;
}

// Pixels of a colour in an image.
QList<QPoint> PixelsOf(const QImage& image, QRgb color) {
    QList<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color) out << QPoint(x, y);
    return out;
}

class KitCaptionTest : public ::testing::Test {
protected:
    KitCaptionTest() {
        KitLoadClassicColors();
        KitSetSystemColor(20, qRgb(255, 0, 0));   // clBtnHighlight: the light colour
        KitSetSystemColor(16, qRgb(0, 0, 255));   // clBtnShadow
        KitSetSystemColor(17, qRgb(0, 160, 0));   // clGrayText
    }
    ~KitCaptionTest() override { KitLoadClassicColors(); }

    QImage Draw(const TKit3DCaption& caption, unsigned state, TColor text = clBlack) {
        QImage image = Canvas();
        QPainter p(&image);
        p.setFont(TestFont());
        p.setRenderHint(QPainter::TextAntialiasing, false);
        KitDrawCaption(p, QStringLiteral("Ag"), &caption, nullptr, state, 0, Rect(2, 2, kW, kH), text);
        return image;
    }
};

}  // namespace

TEST_F(KitCaptionTest, Descriptions) {
    TKitFxCaption c;
    EXPECT_EQ(c.GetDescription(), "{Disabled}");
    c.SetStyle(TKitThreeDStyle::tdRaised);
    EXPECT_EQ(c.GetDescription(), "{raised}");
    c.SetAngle(90);
    EXPECT_EQ(c.GetDescription(), "{raised, rot: 90\xB0}");
    c.SetStyle(TKitThreeDStyle::tdNone);
    EXPECT_EQ(c.GetDescription(), "{ rot: 90\xB0}");
    c.SetAngle(360);
    EXPECT_EQ(c.Angle(), 0);
    c.SetStyle(TKitThreeDStyle::tdPColorRaised);
    EXPECT_EQ(c.GetDescription(), "{}");
}

TEST_F(KitCaptionTest, DepthsAndTurnedMeasures) {
    TKit3DCaption c;
    c.SetDepth(0, 2);
    c.SetDepth(1, 3);
    struct Case {
        TKitThreeDStyle style;
        int depth;
    };
    for (const Case& k : {Case{TKitThreeDStyle::tdNone, 0}, Case{TKitThreeDStyle::tdRaised, 2},
                          Case{TKitThreeDStyle::tdShadow, 3}, Case{TKitThreeDStyle::tdRaisedShadow, 5}}) {
        c.SetStyle(k.style);
        EXPECT_EQ(KitCaptionDepth(&c), k.depth);
    }

    TKitFxCaption fx;
    TRect flat;
    KitMeasureCaption(QStringLiteral("Caption"), &fx, DT_SINGLELINE, true, false, TestFont(), flat);
    ASSERT_GT(flat.Width(), flat.Height());
    fx.SetAngle(90);
    TRect turned;
    KitMeasureCaption(QStringLiteral("Caption"), &fx, DT_SINGLELINE, true, false, TestFont(), turned);
    EXPECT_EQ(turned, Rect(0, 0, flat.Height(), flat.Width()));
    // The origin of the turned text lies at the bottom-left of the box.
    EXPECT_EQ(fx.PosX(), 0);
    EXPECT_EQ(fx.PosY(), flat.Width());

    TKit3DCaption raised;
    raised.SetStyle(TKitThreeDStyle::tdRaised);
    TRect withDepth;
    KitMeasureCaption(QStringLiteral("Caption"), &raised, DT_SINGLELINE, true, false, TestFont(), withDepth);
    EXPECT_EQ(withDepth.Width(), flat.Width() + 1);
    EXPECT_EQ(withDepth.Height(), flat.Height() + 1);
    TRect empty;
    KitMeasureCaption(QString(), nullptr, DT_SINGLELINE, true, false, TestFont(), empty);
    EXPECT_GT(empty.Height(), 0);  // measured as one blank
}

TEST_F(KitCaptionTest, RaisedDrawsTheLightCopyAtTheOriginAndTheTextBelowRight) {
    TKit3DCaption c;
    c.SetStyle(TKitThreeDStyle::tdRaised);
    const QImage drawn = Draw(c, kcEnabled);
    const QImage light = Plain(0, 0, qRgb(255, 0, 0)), text = Plain(1, 1, qRgb(0, 0, 0));
    // Text pixels are exactly the plain text moved by one; light shows where the text does not cover.
    EXPECT_EQ(PixelsOf(drawn, qRgb(0, 0, 0)), PixelsOf(text, qRgb(0, 0, 0)));
    for (const QPoint& pt : PixelsOf(light, qRgb(255, 0, 0)))
        if (text.pixel(pt) != qRgb(0, 0, 0)) { ASSERT_EQ(drawn.pixel(pt), qRgb(255, 0, 0)) << pt.x() << "," << pt.y(); }
    ASSERT_FALSE(PixelsOf(drawn, qRgb(255, 0, 0)).isEmpty());
}

TEST_F(KitCaptionTest, DisabledCaptionsUseTheGrayText) {
    TKit3DCaption c;
    c.SetStyle(TKitThreeDStyle::tdShadow);
    // dsAuto with the 3D bit: sunken (light copy one pixel down-right, the grey text at the origin).
    const QImage sunken = Draw(c, kc3DDisabled);
    EXPECT_EQ(PixelsOf(sunken, qRgb(0, 160, 0)), PixelsOf(Plain(0, 0, qRgb(0, 160, 0)), qRgb(0, 160, 0)));
    EXPECT_FALSE(PixelsOf(sunken, qRgb(255, 0, 0)).isEmpty());
    EXPECT_TRUE(PixelsOf(sunken, qRgb(0, 0, 255)).isEmpty());
    // dsStandard keeps the style: a shadow copy and the grey text.
    c.SetDisabledStyle(TKitDisabledStyle::dsStandard);
    const QImage standard = Draw(c, kc3DDisabled);
    EXPECT_FALSE(PixelsOf(standard, qRgb(0, 0, 255)).isEmpty());
    EXPECT_EQ(PixelsOf(standard, qRgb(0, 160, 0)), PixelsOf(Plain(0, 0, qRgb(0, 160, 0)), qRgb(0, 160, 0)));
}

TEST_F(KitCaptionTest, ExtrudeEnhShadesFromNearlyLightToShadow) {
    TKit3DCaption c;
    c.SetStyle(TKitThreeDStyle::tdExtrudeEnh);
    c.SetDepth(1, 3);
    c.SetColor(0, 0xFFFFFF - 0xFF);  // light (0, 255, 255) as RGB
    c.SetColor(1, 0x000000);
    const QImage drawn = Draw(c, kcEnabled, 0x0000FF);
    // Layers at +1, +2 and +3 (orientation top-left), then the text over the last one.
    const QRgb layer1 = KitColorToRgb(KitBlendColor(0x000000, 0xFFFF00, 2, 3));
    const QRgb layer2 = KitColorToRgb(KitBlendColor(0x000000, 0xFFFF00, 1, 3));
    EXPECT_FALSE(PixelsOf(drawn, layer1).isEmpty());
    EXPECT_FALSE(PixelsOf(drawn, layer2).isEmpty());
    EXPECT_EQ(PixelsOf(drawn, qRgb(255, 0, 0)), PixelsOf(Plain(3, 3, qRgb(255, 0, 0)), qRgb(255, 0, 0)));
}
