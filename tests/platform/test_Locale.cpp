/*
 * Decimal separator, date and time formats form one shared set of settings, which a scoped object
 * replaces and puts back when it ends. Single setters change one field of the set in force.
 * Formatting works on Windows picture strings, passed in directly or taken from the installed
 * settings. Qt patterns are turned into such pictures first, so settings made from a QLocale go
 * through the same formatter.
 */
#include <gtest/gtest.h>

#include "platform/Locale.h"

using namespace nemrix::platform;

TEST(Locale, ScopedOverrideAndPartialSettersRestoreThePreviousSettings) {
    const std::string system = DecimalSeparator();
    {
        ScopedLocale german(LocaleSettings::German());
        EXPECT_EQ(DecimalSeparator(), ",");
        EXPECT_EQ(ShortDateFormat(), "dd.MM.yyyy");
        {
            ScopedLocale english(LocaleSettings::EnglishUS());
            EXPECT_EQ(DecimalSeparator(), ".");
            // The setter changes the English set only, so the German comma is back as soon as the
            // inner scope ends.
            SetDecimalSeparator("'");
            EXPECT_EQ(DecimalSeparator(), "'");
            EXPECT_EQ(LongTimeFormat(), "h:mm:ss tt");  // the rest stays
        }
        EXPECT_EQ(DecimalSeparator(), ",");
    }
    EXPECT_EQ(DecimalSeparator(), system);
    SetDecimalSeparator(",");
    EXPECT_EQ(DecimalSeparator(), ",");
    // No scope surrounds the setter above, so this call is what brings the system's separator back
    // for later tests.
    ResetLocale();
    EXPECT_EQ(DecimalSeparator(), system);
}

TEST(Locale, WindowsPicturesWriteDatesAndTimes) {
    const QDate date(2024, 3, 7);
    const QTime afternoon(13, 5, 9);
    const QTime morning(0, 7, 3);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case { const char* picture; QTime time; const char* expected; };
    // Case matters: M is the month and m the minute, h counts to 12 and H to 23, so 0:07 is 12:07
    // AM or 0:7. Quoted text is copied, and a doubled quote inside it writes one quote.
    const Case cases[] = {
        {"dd.MM.yyyy", afternoon, "07.03.2024"},
        {"M/d/yy", afternoon, "3/7/24"},
        {"ddd, d MMMM yyyy", afternoon, "Thu, 7 March 2024"},
        {"HH:mm:ss", afternoon, "13:05:09"},
        {"h:mm:ss tt", afternoon, "1:05:09 PM"},
        {"h:mm:ss tt", morning, "12:07:03 AM"},
        {"H:m:s t", morning, "0:7:3 A"},
        {"'Time' HH 'o''clock'''", afternoon, "Time 13 o'clock'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatWithPicture(QString::fromLatin1(c.picture), date, c.time, en),
                  QString::fromLatin1(c.expected))
            << c.picture;
    }
}

TEST(Locale, FormatsInForceFollowTheInstalledSettings) {
    {
        ScopedLocale german(LocaleSettings::German());
        EXPECT_EQ(FormatShortDate(QDate(2024, 12, 24)), "24.12.2024");
        EXPECT_EQ(FormatLongTime(QTime(9, 8, 7)), "09:08:07");
    }
    {
        ScopedLocale english(LocaleSettings::EnglishUS());
        EXPECT_EQ(FormatShortDate(QDate(2024, 12, 24)), "12/24/2024");
        EXPECT_EQ(FormatLongTime(QTime(21, 8, 7)), "9:08:07 PM");
    }
}

TEST(Locale, QtPatternsBecomeWindowsPictures) {
    // The time zone and the fraction of a second are dropped together with the space or dot before
    // them.
    EXPECT_EQ(QtPatternToWindowsPicture("HH:mm:ss t"), "HH:mm:ss");
    EXPECT_EQ(QtPatternToWindowsPicture("h:mm:ss AP t"), "h:mm:ss tt");
    EXPECT_EQ(QtPatternToWindowsPicture("h:mm:ss"), "H:mm:ss");  // 24 hours without AM/PM
    EXPECT_EQ(QtPatternToWindowsPicture("HH:mm:ss.zzz"), "HH:mm:ss");
    EXPECT_EQ(QtPatternToWindowsPicture("dd.MM.yy"), "dd.MM.yy");
    EXPECT_EQ(QtPatternToWindowsPicture("d 'de' MMMM"), "d 'de' MMMM");
    const LocaleSettings de = LocaleSettings::FromQLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.decimalSeparator, ",");
    // A null date will do, because the time picture has no date fields.
    EXPECT_EQ(FormatWithPicture(de.longTimeFormat, QDate(), QTime(7, 6, 5), de.names), "07:06:05");
}
