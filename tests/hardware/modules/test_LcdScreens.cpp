// The LCD screen programs: every insert kind's text (bound to a value and unbound, showing its
// example), the program-list texts, rendering into the four lines with later inserts winning and
// characters off the lines dropped, and the screen and insert records with damaged counts.
#include <gtest/gtest.h>

#include "core/stream/ObjectStream.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/LcdScreens.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix::hwtest {
namespace {

// Checks how inserts become text, how a screen places that text on four lines of 50 characters,
// and how both survive a record. The tests go from the single insert outward: formatting with and
// without a bound value, the program-list text, rendering, streaming, then the display type
// tables. The fixture fixes the clock at 13:05:09 on 7 March 2026 and the locale to German, so
// expected texts carry a decimal comma and a dotted date. Unbound inserts share one preview value
// and text, which formatting overwrites, so these must be checked before the next insert is
// formatted.
class LcdScreenTest : public ::testing::Test {
protected:
    LcdScreenTest()
        : clock(QDateTime(QDate(2026, 3, 7), QTime(13, 5, 9))),
          clockScope(clock),
          localeScope(platform::LocaleSettings::German()) {}

    platform::FakeClock clock;
    platform::ScopedClock clockScope;
    platform::ScopedLocale localeScope;
};

// BIN gets empty texts so that formatting falls back to "1" and "0"; the other kinds keep the
// default texts, which the BOOL cases rely on for HIGH and LOW. Decimals also stays at its
// default, which gives FIXED its two places.
TInsert Insert(uint8_t kind, int digits, bool showSign = true, bool leadingZeros = false, bool flushRight = true) {
    TInsert insert;
    if (kind == ikBin) {
        insert.HighText.clear();
        insert.LowText.clear();
    }
    insert.Kind = kind;
    insert.Digits = digits;
    insert.ShowSign = showSign;
    insert.LeadingZeros = leadingZeros;
    insert.FlushRight = flushRight;
    return insert;
}

// Half of a ten-cell bar: BAR runs from 0 to 100, so 50 over 10 digits fills 5 cells.
const std::string kBlocks5(5, kBarBlock);

// Digits counts the places before the comma for FIXED, with the sign position extra: 12.5 in 3
// digits is one blank, " 12" and ",50". FLOAT counts its digits on both sides and cuts the rest,
// so 3.14159 in 4 gives 3,141 and not 3,142. Values that do not fit become ">" over the digit
// places; hex -1 is FFFFFFFF and therefore needs 8. The huge digit count is held to
// kMaxInsertWidth, plus the sign position.
TEST_F(LcdScreenTest, EveryKindFormatsItsBoundValue) {
    const struct {
        TInsert insert;
        long double value;
        std::string text;
    } cases[] = {
        {Insert(ikInt, 3), 1234, " >>>"},                          // the sign position stays
        {Insert(ikInt, 3, false), 1234, ">>>"},
        {Insert(ikInt, 3, true, true, true), -5, "-005"},
        {Insert(ikInt, 3, false, false, true), -5, "  0"},          // no sign: negatives show 0
        {Insert(ikInt, 3, true, false, true), 7.5, "   8"},         // halves to even
        {Insert(ikInt, 3, true, false, false), 6.5, " 6"},
        {Insert(ikFixed, 3), 12.5, "  12,50"},
        {Insert(ikFixed, 3, true, true), 12.5, " 012,50"},
        {Insert(ikFixed, 3, true, true), -12.5, "-012,50"},
        {Insert(ikFixed, 3, false, true), -12.5, "012,50"},
        {Insert(ikFloat, 4), 3.14159, " 3,141"},
        {Insert(ikFloat, 4, false, false, false), -3.14159, "3,141"},
        {Insert(ikExp, 3), -1234.5, "-1,23E+03"},
        {Insert(ikExp, 3, false), 1234.5, "1,23E+03"},
        {Insert(ikHex, 4), 255, "00FF"},
        {Insert(ikHex, 4), -1, ">>>>"},
        {Insert(ikHex, 8), -1, "FFFFFFFF"},
        {Insert(ikHex, 2), 256, ">>"},
        {Insert(ikBool, 5), 2.6, "HIGH"},
        {Insert(ikBool, 5), 2.5, "LOW"},
        {Insert(ikBin, 4), 5, "0101"},
        {Insert(ikBin, 4), 16, ">>>>"},
        {Insert(ikBin, 4), -1, ">>>>"},
        {Insert(ikBar, 10), 50, "     " + kBlocks5},
        {Insert(ikBar, 10, true, false, false), 50, kBlocks5},
        {Insert(ikBar, 10), 100.5, ">>>>>>>>>>"},
        {Insert(ikBar, 10), -0.1, ">>>>>>>>>>"},
        {Insert(ikTime, 5), 0, "13:05:09"},
        {Insert(ikDate, 5), 0, "07.03.2026"},
        {Insert(ikInt, 2000000000), 1, std::string(static_cast<std::size_t>(kMaxInsertWidth) - 1, ' ') + " 1"},
    };
    for (const auto& c : cases) {
        // The table is const, while formatting can write into the insert (the BIN fallback texts,
        // the preview references), so each case works on a copy.
        TInsert insert = c.insert;
        long double value = c.value;
        // Bound as well, so that a kind which wrongly took the text reference instead of the value
        // would show "unused".
        std::string text = "unused";
        insert.ValueRef = &value;
        insert.TextRef = &text;
        EXPECT_EQ(insert.FormatText(), c.text) << insert.ProgramText() << " digits " << insert.Digits << " of "
                                               << static_cast<double>(c.value);
    }
}

// A literal ignores Digits and shows its Text, "ABC" by default. A bound string is cut on the
// right to Digits, and shorter ones are padded on the left when flush right; flush left adds no
// trailing blanks, so "Hi" stays two characters long.
TEST_F(LcdScreenTest, TextKindsCutPadAndKeepTheirLiterals) {
    TInsert literal;
    EXPECT_EQ(literal.FormatText(), "ABC");
    const struct { const char* bound; bool flushRight; const char* text; } cases[] = {
        {"Hallo Welt", true, "Hallo"}, {"Hi", true, "   Hi"}, {"Hi", false, "Hi"}, {"", true, "     "},
    };
    for (const auto& c : cases) {
        TInsert insert = Insert(ikString, 5, true, false, c.flushRight);
        long double value = 0;
        std::string text = c.bound;
        insert.ValueRef = &value;
        insert.TextRef = &text;
        EXPECT_EQ(insert.FormatText(), c.text) << c.bound;
    }
    // An unknown kind shows nothing.
    TInsert unknown = Insert(12, 5);
    EXPECT_EQ(unknown.FormatText(), "");
    EXPECT_EQ(unknown.ProgramText(), "???");
}

// The example is made from the settings: as many nines as Digits, negative if the sign is shown,
// so INT with 5 digits gives -99999. HEX with 4 digits takes 9999, which is 270F. BAR takes 100 to
// fill its cells.
TEST_F(LcdScreenTest, UnboundInsertsShowTheirWidestExample) {
    const struct {
        TInsert insert;
        std::string text;
        long double preview;
    } cases[] = {
        {Insert(ikInt, 5), "-99999", -99999},
        {Insert(ikInt, 5, false), "99999", 99999},
        {Insert(ikFixed, 3), "-999,99", -999.99L},
        {Insert(ikFloat, 4, false), "999,9", 999.9L},
        {Insert(ikHex, 4), "270F", 9999},
        {Insert(ikBar, 4), std::string(4, kBarBlock), 100},
        {Insert(ikBool, 4), "LOW", 0},
    };
    for (const auto& c : cases) {
        TInsert insert = c.insert;
        EXPECT_EQ(insert.FormatText(), c.text) << insert.ProgramText();
        EXPECT_NEAR(static_cast<double>(LcdPreviewValue()), static_cast<double>(c.preview), 1e-9);
        // Formatting leaves the insert pointing at the shared preview variables, so their
        // addresses are compared and not just their contents.
        EXPECT_EQ(insert.ValueRef, &LcdPreviewValue());
        EXPECT_EQ(insert.TextRef, &LcdPreviewText());
    }
    // The preview text is one character longer than the 5 digits, so this also shows that the cut
    // affects the result and not the shared text.
    TInsert text = Insert(ikString, 5);
    EXPECT_EQ(text.FormatText(), "$ABBC");
    EXPECT_EQ(LcdPreviewText(), "$ABBCC");

    // BIN stores "1" and "0" back for empty texts and takes the first character of others.
    TInsert bits = Insert(ikBin, 4);
    long double five = 5;
    // Binding the value alone is enough for BIN. Five is 0101 in 4 digits, which becomes ".X.X"
    // once the texts are "Xy" and ".".
    bits.ValueRef = &five;
    bits.HighText.clear();
    bits.LowText.clear();
    EXPECT_EQ(bits.FormatText(), "0101");
    EXPECT_EQ(bits.HighText, "1");
    EXPECT_EQ(bits.LowText, "0");
    bits.HighText = "Xy";
    bits.LowText = ".";
    EXPECT_EQ(bits.FormatText(), ".X.X");
}

TEST_F(LcdScreenTest, ProgramTexts) {
    const struct { uint8_t kind; const char* text; } cases[] = {
        {ikText, "TEXT(\"ABC\")"}, {ikInt, "INT(IN3)"},   {ikFixed, "FIXED(IN3)"}, {ikFloat, "FLOAT(IN3)"},
        {ikExp, "EXP(IN3)"},       {ikHex, "HEX(IN3)"},   {ikBool, "BOOL(IN3)"},   {ikBin, "BIN(IN3)"},
        {ikBar, "%BAR(IN3)"},      {ikTime, "TIME"},      {ikDate, "DATE"},        {ikString, "$STRING"},
        {200, "???"},
    };
    for (const auto& c : cases) {
        TInsert insert;
        insert.Kind = c.kind;
        insert.Input = 3;
        EXPECT_EQ(insert.ProgramText(), c.text);
    }
}

TEST_F(LcdScreenTest, RenderPlacesInsertsAndDropsWhatLiesOffTheLines) {
    TLCDScreen screen;
    ASSERT_EQ(screen.Inserts.size(), 1u);
    screen.Render();
    EXPECT_EQ(screen.Lines[0], "ABC" + std::string(47, ' '));
    EXPECT_EQ(screen.Lines[3], std::string(50, ' '));

    // Line and Column count from 1, whereas the Lines array counts from 0.
    auto text = [](int line, int column, const char* literal) {
        TInsert insert;
        insert.Line = line;
        insert.Column = column;
        insert.Text = literal;
        return insert;
    };
    // The order of this list decides overlaps: "22" at column 3 follows "1111" and replaces its
    // last two characters. From column 48 just three characters fit. "WXYZ" at column -3 covers
    // columns -3 to 0 and vanishes whole, and the largest int as a column must not wrap round into
    // the visible part.
    screen.Inserts = {text(2, 48, "ABCDEF"), text(3, 1, "1111"), text(3, 3, "22"), text(7, 1, "XX"),
                      text(0, 1, "XX"),      text(4, 0, "YZ"),   text(4, -3, "WXYZ"), text(4, 2147483647, "Q")};
    screen.Render();
    // Blank again although the first rendering left "ABC" here, so rendering has to clear the
    // lines before placing inserts.
    EXPECT_EQ(screen.Lines[0], std::string(50, ' '));
    EXPECT_EQ(screen.Lines[1], std::string(47, ' ') + "ABC");
    EXPECT_EQ(screen.Lines[2], "1122" + std::string(46, ' '));  // the later insert wins
    EXPECT_EQ(screen.Lines[3], "Z" + std::string(49, ' '));      // column 0 drops its first character
}

QByteArray ScreenRecord(const TLCDScreen& screen) {
    return WriteRecord([&](QIODevice*, TWriter& writer) { screen.WriteToStream(writer); });
}

TEST_F(LcdScreenTest, ScreenRecordsRoundTripAndRefuseDamagedCounts) {
    TLCDScreen stored;
    stored.Inserts.clear();
    // The fields get distinctive values so that a lost or swapped one changes the rewritten bytes.
    // The text holds a byte above 0x7F to show that it passes through unconverted.
    TInsert a = Insert(ikFixed, 7, false, true, false);
    a.Line = 3;
    a.Column = 12;
    a.Text = "T\xE4st";
    a.Input = 6;
    a.Decimals = 4;
    a.HighText = "an";
    a.LowText = "aus";
    stored.Inserts = {a, Insert(ikString, 9)};
    const QByteArray bytes = ScreenRecord(stored);

    TLCDScreen read;
    ReadRecord(bytes, [&](QIODevice*, TReader& reader) { read.ReadFromStream(reader); });
    ASSERT_EQ(read.Inserts.size(), 2u);
    EXPECT_EQ(read.Inserts[0].ProgramText(), "FIXED(IN6)");
    EXPECT_EQ(read.Inserts[0].Text, "T\xE4st");
    EXPECT_EQ(read.Inserts[0].LowText, "aus");
    // Covers the fields not compared one by one above, such as Decimals, Line and Column.
    EXPECT_EQ(ScreenRecord(read), bytes);

    // A record of no inserts leaves none (the default insert goes).
    TLCDScreen empty;
    empty.Inserts.clear();
    TLCDScreen target;
    ReadRecord(ScreenRecord(empty), [&](QIODevice*, TReader& reader) { target.ReadFromStream(reader); });
    EXPECT_TRUE(target.Inserts.empty());

    // Counts the bytes left cannot hold, and negative ones, are refused and change nothing.
    for (int32_t count : {3, 1000000, -1}) {
        // Built by hand in the record's layout, the count first and then the inserts. With a count
        // of 3 both stored inserts are intact and the third is missing, so a reader that filled
        // the screen as it went would have changed it before failing.
        QByteArray damaged = WriteRecord([&](QIODevice*, TWriter& writer) {
            writer.WriteInteger(count);
            for (const TInsert& insert : stored.Inserts) insert.WriteToStream(writer);
        });
        TLCDScreen kept;
        // Marks the default insert, so that replacing it with a fresh default, whose text is
        // "ABC", would be noticed.
        kept.Inserts.front().Text = "kept";
        EXPECT_THROW(ReadRecord(damaged, [&](QIODevice*, TReader& reader) { kept.ReadFromStream(reader); }),
                     EReadError)
            << count;
        ASSERT_EQ(kept.Inserts.size(), 1u);
        EXPECT_EQ(kept.Inserts.front().Text, "kept");
    }
}

// Types outside the table, here 13 and -1, give an empty name and a 1 by 1 display. "8+8" is one
// row of 16 characters whose second half starts at 0x40. In the four-row types row 3 continues row
// 1 in memory: 0x10 is 16 columns on, 0x14 is 20.
TEST_F(LcdScreenTest, DisplayTypes) {
    const struct { int type; const char* name; int rows; int columns; std::vector<int> addresses; } cases[] = {
        {0, "1x8", 1, 8, {0x00, 0x00, 0x00, 0x00}},   {2, "8+8", 1, 16, {0x00, 0x40, 0x00, 0x40}},
        {7, "2x16", 2, 16, {0x00, 0x40, 0x00, 0x40}}, {11, "4x16", 4, 16, {0x00, 0x40, 0x10, 0x50}},
        {12, "4x20", 4, 20, {0x00, 0x40, 0x14, 0x54}}, {13, "", 1, 1, {0x00, 0x00, 0x00, 0x00}},
        {-1, "", 1, 1, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(LcdTypeName(c.type), c.name);
        EXPECT_EQ(LCDRowCount(c.type), c.rows) << c.type;
        EXPECT_EQ(LCDColumnCount(c.type), c.columns) << c.type;
        // Addresses are asked for all four rows even on smaller displays, where they must still be
        // defined: 2x16 repeats its two addresses for rows 3 and 4.
        for (int row = 1; row <= 4; ++row) EXPECT_EQ(LCDLineAddress(c.type, row), c.addresses[row - 1]) << c.type;
    }
}

}  // namespace
}  // namespace nemrix::hwtest
