// The font lookup: Windows font names map to their metric-compatible free twins, other names to
// one fallback, and the twins keep the widths the names' texts were laid out for.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "platform/Fonts.h"

using namespace nemrix::platform;

TEST(Fonts, WindowsNamesMapToTheirTwinsAndOthersToTheFallback) {
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"ARIAL", "Liberation Sans"},          {"arial", "Liberation Sans"},
        {" Arial ", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
        {"COURIER NEW", "Liberation Mono"},    {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},         {"Wingdings", "Liberation Sans"},
        {"", "Liberation Sans"},               {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontFamily(QString::fromLatin1(c.name)), QString::fromLatin1(c.family)) << c.name;
        EXPECT_EQ(FontFamily(std::string_view(c.name)), QString::fromLatin1(c.family)) << c.name;
    }
}

TEST(Fonts, LabelFontResolvesToTheInstalledTwin) {
    for (bool italic : {false, true}) {
        const QFont font = MakeFont(QStringLiteral("ARIAL"), 26, false, italic);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(info.pixelSize(), 26);
        EXPECT_EQ(info.italic(), italic);
    }
    // Fonts built from the name elsewhere reach the same face through Qt's substitutions.
    QFont plain(QStringLiteral("Courier New"));
    EXPECT_EQ(QFontInfo(plain).family(), QStringLiteral("Liberation Mono"));
}

TEST(Fonts, TwinsKeepTheWidthsOfTheNamedFonts) {
    // Advance widths in thousandths of the em, as the named fonts have them.
    const struct {
        const char* name;
        const char* text;
        double width;
    } cases[] = {
        {"Arial", "E", 667}, {"Arial", "W", 944}, {"Arial", "i", 222}, {"Arial", "0", 556},
        {"Times New Roman", "E", 611}, {"Times New Roman", "W", 944}, {"Times New Roman", "i", 278},
        {"Courier New", "i", 600}, {"Courier New", "W", 600},
    };
    for (const auto& c : cases) {
        const QFontMetricsF metrics(MakeFont(QString::fromLatin1(c.name), 1000));
        EXPECT_NEAR(metrics.horizontalAdvance(QString::fromLatin1(c.text)), c.width, 1.0) << c.name << " " << c.text;
    }
}
