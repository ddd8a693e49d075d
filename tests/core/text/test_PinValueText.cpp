/*
 * Checks the conversion between a pin's value and its text in both directions. Reading accepts a
 * point or a comma under any of the locales tried here, whereas writing puts in the decimal
 * separator of the current locale. That locale is shared state, so the tests set it before they
 * convert.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/text/PinValueText.h"
#include "platform/Locale.h"

using namespace nemrix;

namespace {

class PinValueTextTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it, so every test starts with US English
    // settings.
    platform::ScopedLocale locale_{platform::LocaleSettings::EnglishUS()};
};

}  // namespace

TEST_F(PinValueTextTest, TextToValueReadsHexWordsAndTheFirstNumber) {
    struct Case { const char* text; long double expected; };
    // Hexadecimal is tried first and read as a signed 32-bit number, hence -1 for "$FFFFFFFF". A
    // text containing "true" or "false" in any case comes next, giving 5 or 0 even if a number
    // follows. Otherwise the first number counts, and a minus only directly before a digit.
    const Case cases[] = {
        {"$1F", 31},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"$0000000010", 16},     // leading zeros do not overflow
        {"$100000000", 1e8L},    // beyond 32 bits: not hex, read as a decimal number
        {"$1G", 1},              // invalid hex: first number of the text
        {"$", 0},
        {"untrue", 5},
        {"False", 0},
        {"FALSE 7", 0},
        {"1,5", 1.5L},
        {"-", 0},
        {"", 0},
        {"x-2e3y", -2000},
        {"U = -3,5 V", -3.5L},
        {"1 234", 1234},         // blanks are removed
        {"-.5", 5},              // the number starts at its first digit
        {"1.2.3", 1.2L},         // malformed runs: their longest valid beginning
        {"12-5", 12},
        {"7e", 7},
        {"5E+", 5},
        {"abc", 0},
        {"1.5e-3mV", 0.0015L},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToValue(c.text), c.expected) << c.text;
        EXPECT_EQ(TextToPinValue(c.text), c.expected) << c.text;
    }
}

TEST_F(PinValueTextTest, TextToValueIgnoresTheProcessLocale) {
    // Destroyed before the fixture's own locale_, so the two scopes end in reverse order.
    platform::ScopedLocale german(platform::LocaleSettings::German());
    EXPECT_EQ(TextToValue("2.5"), 2.5L);
    EXPECT_EQ(TextToValue("2,5"), 2.5L);
}

TEST_F(PinValueTextTest, ValueToTextUsesEightSignificantDigitsInShortestForm) {
    struct Case { long double value; const char* expected; };
    // Fixed notation reaches up to eight integer digits and down to 0.00001; beyond that the
    // exponent has a sign and at least four digits. The choice follows rounding: 99999999.7
    // becomes 100000000, nine digits, and so "1E+0008".
    const Case cases[] = {
        {0, "0"},
        {2.5L, "2.5"},
        {-2.5L, "-2.5"},
        {5, "5"},
        {100, "100"},
        {1.0L / 3, "0.33333333"},
        {12345678, "12345678"},
        {99999999, "99999999"},
        {123456789, "1.2345679E+0008"},
        {99999999.7L, "1E+0008"},          // rounds up to nine integer digits
        {-1e20L, "-1E+0020"},
        {0.00001L, "0.00001"},
        {0.000012345L, "0.000012345"},
        {0.0000099L, "9.9E-0006"},
        {1.5e-300L, "1.5E-0300"},
        {1e4000L, "1E+4000"},
        {std::numeric_limits<long double>::infinity(), "INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueToText(c.value), c.expected) << c.expected;
}

TEST_F(PinValueTextTest, DecimalSeparatorFollowsTheLocale) {
    // Points and commas are both replaced, not just the first one found.
    EXPECT_EQ(LocalizeDecimalSeparator("1.5,2"), "1.5.2");
    platform::SetDecimalSeparator(",");
    EXPECT_EQ(ValueToText(2.5L), "2,5");
    EXPECT_EQ(ValueToText(123456789), "1,2345679E+0008");
    EXPECT_EQ(LocalizeDecimalSeparator("1.5,2"), "1,5,2");
    platform::SetDecimalSeparator("");  // unreadable: unchanged
    EXPECT_EQ(LocalizeDecimalSeparator("1.5,2"), "1.5,2");
}
