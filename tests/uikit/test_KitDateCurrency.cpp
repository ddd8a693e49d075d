// Date patterns and currency amounts of the mask edit, under fixed locale settings and clock.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitClass.h"
#include "uikit/KitCurrencySettings.h"
#include "uikit/KitDateFormat.h"

using namespace nemrix;

namespace {

// Pins the locale and the clock, then checks how dates and amounts are turned into text and back.
// The date tests share one format object; they choose a pattern through the helper, which switches
// to the custom format before it sets the string, and then convert or ask for field positions.
// Locale and clock are declared before the format, so they are in force when it is built and
// outlive it. Texts are single-byte strings, with umlauts and the currency sign as hex escapes.
struct DateFixture : ::testing::Test {
    platform::ScopedLocale locale{platform::LocaleSettings::German()};
    platform::FakeClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    platform::ScopedClock scopedClock{clock};
    TKitDateFormat format;

    void Pattern(const char* pattern) {
        format.SetFormat(TKitDateFormats::dfCustom);
        format.SetFormatStr(pattern);
    }
};

}  // namespace

TEST_F(DateFixture, WritesDatesByPattern) {
    struct Case {
        const char* pattern;
        QDate date;
        const char* text;
    } const cases[] = {
        {"DD.MM.YYYY", QDate(2026, 3, 5), "05.03.2026"},
        {"D.M.YY", QDate(2026, 3, 5), "5.3.26"},
        {"dd/mm/yy", QDate(2007, 12, 31), "31.12.07"},  // "/" is the locale's separator, letters in either case
        {"YYY-MMMMM", QDate(2026, 3, 5), "-"},          // runs of other lengths give nothing
    };
    for (const Case& c : cases) {
        Pattern(c.pattern);
        EXPECT_EQ(format.DateToText(c.date), c.text) << c.pattern;
    }
    // Month names of the locale, and the fixed-width mask form.
    Pattern("D. MMMM YYYY");
    EXPECT_EQ(format.DateToText(QDate(2026, 3, 5)), "5. M\xE4rz 2026");
    // The day is padded to two places with a blank in front. The month has four letters and gets
    // five blanks to reach nine, and the pattern's own blank makes it six before the year.
    EXPECT_EQ(format.DateToMaskText(QDate(2026, 3, 5)), " 5. M\xE4rz      2026");  // as wide as "September"
}

TEST_F(DateFixture, ReadsDatesWithTheFebruaryAndCenturyRules) {
    Pattern("DD.MM.YYYY");
    // A February day past the end of the month is pulled back to its last day, 28 in 2025 and 29
    // in the leap year 2024, instead of being refused.
    EXPECT_EQ(format.TextToDate("29.02.2025"), QDate(2025, 2, 28));
    EXPECT_EQ(format.TextToDate("31.02.2024"), QDate(2024, 2, 29));
    EXPECT_EQ(format.TextToDate(" 7.11.1999"), QDate(1999, 11, 7));
    try {
        format.TextToDate("01.13.2026");
        ADD_FAILURE() << "month 13 accepted";
    } catch (const EKitError& e) {
        EXPECT_STREQ(e.what(), "Invalid date format!");
    }

    Pattern("DD.MM.YY");
    format.YearDelta = 50;
    // With a delta of 50, year 49 lies below it and goes to the 2000s, while 51 lies above it and
    // goes to the 1900s.
    EXPECT_EQ(format.TextToDate("01.01.49"), QDate(2049, 1, 1));
    EXPECT_EQ(format.TextToDate("01.01.51"), QDate(1951, 1, 1));
    // -1: the locale service's window (50 unless set otherwise).
    format.YearDelta = -1;
    EXPECT_EQ(format.TextToDate("01.01.51"), QDate(1951, 1, 1));
    platform::LocaleSettings narrow = platform::LocaleSettings::German();
    narrow.twoDigitYearCenturyWindow = 60;
    platform::ScopedLocale other(narrow);
    // YearDelta is still -1, so the new window of 60 counts at once for the existing format
    // object: 51 is now below it.
    EXPECT_EQ(format.TextToDate("01.01.51"), QDate(2051, 1, 1));

    // Names are read back as months.
    Pattern("D. MMM YYYY");
    EXPECT_EQ(format.TextToDate("5. Dez. 2026"), QDate(2026, 12, 5));
}

TEST_F(DateFixture, FieldNavigationOfAMaskedText) {
    Pattern("DD.MM.YYYY");
    const std::string text = "05.03.2026";
    int start = 0, end = 0;
    // FieldBounds takes the number of a field and returns its kind, 0 if there is no such field.
    // Positions count from 1 and the end is one past the last character, so the day covers 1 to 3.
    EXPECT_EQ(format.FieldBounds(1, text, start, end), 2);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(format.FieldBounds(3, text, start, end), 24);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(format.FieldBounds(4, text, start, end), 0);
    // The remaining calls take a character position instead: 5 lies in the month, the second
    // field, and 12 is past the ten characters of the text.
    EXPECT_EQ(format.FieldAt(5, text), 2);
    EXPECT_EQ(format.FieldAt(12, text), 0);
    EXPECT_EQ(format.NextFieldStart(2, text), 4);
    // From inside the first field there is no earlier one, so the answer is that field's own
    // start.
    EXPECT_EQ(format.PrevFieldStart(2, text), 1);
    EXPECT_EQ(format.PrevFieldStart(8, text), 4);
    EXPECT_EQ(format.FieldKind(8, text), 24);
    EXPECT_EQ(format.FieldLength(8, text), 4);
}

TEST(KitCurrencySettings, WritesAndReadsAmounts) {
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    TKitCurrencySettings c;
    c.SetSystemDefaults(TKitCurrencyMode::cmUser);
    c.Digits = 2;
    c.GroupSize = 3;
    c.DecimalChar = ',';
    c.ThousandsChar = '.';
    // The amounts use the hex escape as a placeholder for the symbol. String 0 is the pattern for
    // positive amounts, 1 the one for negative amounts and 2 the symbol itself.
    c.SetStr(0, "1,1 \xA4");
    c.SetStr(1, TKitCurrencySettings::NegativePattern(8));
    c.SetStr(2, "EUR");
    // Amounts are whole ten-thousandths: 98765432190 stands for 9876543.2190, and two digits are
    // shown.
    EXPECT_EQ(c.CurrencyToText(98765432190), "9.876.543,21 EUR");  // cut, not rounded
    EXPECT_EQ(c.CurrencyToText(-125000), "-12,50 EUR");
    // The second argument asks for the negative pattern even though the amount is zero.
    EXPECT_EQ(c.CurrencyToText(0, true), "-0,00 EUR");
    EXPECT_EQ(c.CurrencyToText(5), "0,00 EUR");
    EXPECT_EQ(c.TextToCurrency("-12,50 EUR"), -125000);
    EXPECT_EQ(c.TextToCurrency("(12,50 EUR)"), 125000);
    EXPECT_EQ(c.TextToCurrency("9.876.543,21 EUR"), 98765432100);
    EXPECT_EQ(c.TextToCurrency(""), 0);
    // A text without digits reads as zero and raises no error.
    EXPECT_EQ(c.TextToCurrency("EUR"), 0);
    EXPECT_EQ(c.NumberPosition(1), 1);
    c.SetStr(1, TKitCurrencySettings::NegativePattern(9));
    // The position is counted from 1 in the pattern, where the symbol is a single character: sign,
    // symbol, blank, then the number at 4.
    EXPECT_EQ(c.NumberPosition(-1), 4);
    EXPECT_EQ(c.CurrencyToText(-10000), "-EUR 1,00");

    // The sixteen negative patterns, and none beyond them.
    EXPECT_EQ(TKitCurrencySettings::NegativePattern(0), "(\xA4" "1,1)");
    EXPECT_EQ(TKitCurrencySettings::NegativePattern(15), "(1,1 \xA4)");
    EXPECT_EQ(TKitCurrencySettings::NegativePattern(16), "");

    // A user copy takes the symbol, digits, separators and patterns.
    TKitCurrencySettings copy;
    copy.Assign(&c);
    EXPECT_EQ(copy.CurrencyToText(-10000), "-EUR 1,00");
}
