/*
 * Checks the program's text functions (numbers, durations, dates, file names, data paths, help
 * notices) by comparing their results with literal strings. The number digits are also compared
 * with what snprintf prints, over thousands of generated values. The tests share a fixture that
 * fixes the locale and puts back the two program-wide folders. Other global state a test changes,
 * such as the language, the user's write folder or the notice hook, is put back in the test
 * itself. The path tests build small folder trees in a temporary directory and point the global
 * folders at them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/HelpNotice.h"
#include "core/text/formats.h"
#include "platform/Help.h"
#include "platform/Locale.h"

using namespace nemrix;

namespace {

// Tests may assign ProgramFolder and ProjectFolder freely: both are saved before each test and
// written back after it, even when an ASSERT ends the test early. UserWriteFolder is not covered,
// so a test that sets it must restore it.
class FormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgram_ = ProgramFolder;
        savedProject_ = ProjectFolder;
    }
    void TearDown() override {
        ProgramFolder = savedProgram_;
        ProjectFolder = savedProject_;
    }
    // As a member it is in force before SetUp and until after TearDown, so the expected texts can
    // count on a decimal point. Tests that need another locale nest their own ScopedLocale inside
    // it.
    platform::ScopedLocale locale_{platform::LocaleSettings::EnglishUS()};

private:
    std::string savedProgram_, savedProject_;
};

// One table row. What digits counts depends on the kind in flags: integer places for fixed,
// significant digits for float and exponential, characters for hexadecimal and binary.
struct NumberCase {
    uint8_t flags;
    int digits;
    int decimals;
    double value;
    const char* expected;
};

// Whole days since 30 December 1899, so 1 January 1900 is 2. The result is midnight of that day;
// callers add a fraction for the time of day, 0.5 being noon.
TDateTime DateOf(int y, int m, int d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// Creates an empty file with its missing parent folders; an existing file is emptied. The ASSERT
// leaves only this helper, so after a failure the calling test still goes on.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Stands in for the system's help and keeps the last request instead of opening a window. A
// context still at -1 means that nothing was opened; installed decides what Available answers.
class RecordingHelp : public platform::HelpService {
public:
    void ShowContext(const QString& helpFile, int context) override {
        file = helpFile;
        // The parameter hides the member of the same name; without this-> it would be assigned to
        // itself.
        this->context = context;
    }
    bool Available(const QString&, int) const override { return installed; }
    QString file;
    int context = -1;
    bool installed = true;
};

}  // namespace

TEST_F(FormatsTest, FormatNumberCoversEveryKind) {
    // In the signed kinds the first column is the sign's, and an overflow fills the rest with ">".
    // Float cuts surplus digits instead of rounding: 1.2351 gives 1.23, where rounding would give
    // 1.24. With all digits before the point, the point's column stays blank, as in " 123 ".
    // Hexadecimal and binary have no sign column, drop the fraction (255.9 is FF) and treat
    // negative values as overflow.
    const NumberCase cases[] = {
        // Fixed, 3 integer places, 2 decimals: width 7.
        {fmFixed, 3, 2, 12.5, " 012.50"},
        {fmFixed | fmNoLeadingZeros, 3, 2, 12.5, "  12.50"},
        {fmFixed, 3, 2, -12.5, "-012.50"},
        {fmFixed | fmNoLeadingZeros, 3, 2, -12.5, " -12.50"},
        {fmFixed, 3, 2, 1234.5, " >>>>>>"},
        {fmFixed, 3, 2, -1234.5, "->>>>>>"},
        {fmFixed, 3, 2, -999.5, "-999.50"},
        {fmFixed, 3, 2, 999.5, " 999.50"},
        {fmFixed, 3, 2, 0, " 000.00"},
        {fmFixed, 3, 2, -0.0, " 000.00"},
        {fmFixed, 3, 0, 12.7, " 013"},
        {fmFixed, 0, 2, 0, "0.00"},            // zero never overflows
        {fmFixed, 0, 2, 0.5, " >>>"},          // uses the sign position
        // Float, 3 significant digits.
        {fmFloat, 3, 2, 123.456, " 123 "},
        {fmFloat, 3, 2, 1234.5, " >>>>"},
        {fmFloat, 3, 2, -1234.5, "->>>>"},
        {fmFloat, 3, 2, 1.2351, " 1.23"},
        {fmFloat, 3, 2, 0.5, " 0.50"},
        {fmFloat, 3, 2, 12.3456, " 12.3"},
        {fmFloat, 3, 2, -1.5, "-1.50"},
        {fmFloat, 20, 2, 2e12, " >>>>>>>>>>>>>>>>>>>>>"},
        // Exponential.
        {fmExponential, 3, 2, 1234.5, " 1.23E+03"},
        {fmExponential, 3, 2, -1234.5, "-1.23E+03"},
        {fmExponential, 1, 0, 0.00042, " 4E-04"},
        // Hexadecimal and binary.
        {fmHexadecimal, 4, 0, 255.9, "00FF"},
        {fmHexadecimal, 4, 0, 65535, "FFFF"},
        {fmHexadecimal, 4, 0, 70000, ">>>>"},
        {fmHexadecimal, 4, 0, -1, ">>>>"},
        {fmHexadecimal, 2, 0, 5e9, ">>"},
        {fmHexadecimal | fmNoLeadingZeros, 4, 0, 10, "000A"},
        {fmBinary, 8, 0, 5, "00000101"},
        {fmBinary, 8, 0, 255.7, "11111111"},
        {fmBinary, 8, 0, 256, ">>>>>>>>"},
        {fmBinary, 8, 0, -1, ">>>>>>>>"},
        {fmBinary, 32, 0, 1, ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>"},  // the 32-bit mask wraps to 0
        // Unformatted wins over every other bit; no kind bit gives nothing.
        {fmUnformatted | fmFixed, 3, 2, 2.5, "2.5"},
        {fmUnformatted, 0, 0, 1.0 / 3, "0.333333333333333"},
        {fmUnformatted, 0, 0, 1e20, "1E+20"},
        {0, 3, 2, 12.5, ""},
        {0x80, 3, 2, 12.5, ""},
    };
    for (const NumberCase& c : cases) {
        // The cast makes the flags print as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(FormatNumber(c.flags, c.digits, c.decimals, c.value), c.expected)
            << "flags " << int(c.flags) << " value " << c.value;
    }
}

// The digits of every kind are those the C library prints ("%.*f", "%.*E", "%0*X" in the "C"
// locale), rounded alike, ties between two last digits included: random values of every size and
// values that lie exactly halfway, against snprintf.
TEST_F(FormatsTest, NumbersHaveTheDigitsTheCLibraryPrints) {
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // The shift leaves 53 bits, as many as a double's mantissa holds, and the divisor is 2 to
        // the 53rd, so no value is rounded up to 1.
        const double mantissa = static_cast<double>(random() >> 11) / 9007199254740992.0;  // [0, 1)
        // Exponents run from -40 to 39, so the values reach from tiny fractions to just below 2 to
        // the 39th, about 5.5e11.
        values.push_back(std::ldexp(mantissa, static_cast<int>(random() % 80) - 40));
    }
    // Eighths are exact in binary, so they are true ties: 0.125 with two decimals lies exactly
    // between 0.12 and 0.13.
    for (int n = 0; n < 400; ++n) values.push_back(n / 8.0);  // halves, quarters and eighths: ties
    values.push_back(0.0);
    const auto printed = [](const char* format, int precision, double value) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, precision, value);
        return std::string(buffer);
    };
    for (const double magnitude : values) {
        for (const double v : {magnitude, -magnitude}) {
            // Since -0.0 == 0 holds, only the sign bit tells the two zeros apart; testing v == 0
            // alone would skip the positive zero too.
            if (std::signbit(v) && v == 0) continue;  // a negative zero shows as zero
            for (int places = 0; places <= 6; ++places) {
                // Fixed, three integer places: the number right-aligned, zeros in front.
                const int width = places == 0 ? 4 : 3 + places + 2;
                // Printed without its sign, which has its own column. For 12.5 with two decimals
                // the width is 7: "12.50" is padded to "012.50", then the sign's blank makes "
                // 012.50".
                std::string fixed = printed("%.*f", places, std::fabs(v));
                // Rounding can add a digit: 999.96 with one decimal prints as "1000.0", six
                // characters where five fit. Such values belong to the overflow cases and are left
                // out here.
                if (fixed.size() <= static_cast<std::size_t>(width - 1) && std::fabs(v) < 1000) {
                    fixed.insert(0, static_cast<std::size_t>(width - 1) - fixed.size(), '0');
                    // The sign comes from the value, not from the rounded digits: -0.001 without
                    // decimals is expected as "-000".
                    fixed.insert(0, 1, v < 0 ? '-' : ' ');
                    EXPECT_EQ(FormatNumber(fmFixed, 3, places, v), fixed) << v << " with " << places << " decimals";
                }
                // Exponential, places + 1 significant digits.
                const std::string exponential = (v >= 0 ? " " : "") + printed("%.*E", places, v);
                // Digits includes the one before the point, hence places + 1. The C library writes
                // the minus itself, so only the other values get a blank in front.
                EXPECT_EQ(FormatNumber(fmExponential, places + 1, 0, v), exponential) << v;
            }
            // Float, four digits, one of them before the point.
            if (std::fabs(v) >= 1 && std::fabs(v) < 9.99) {
                // The value is rounded to four decimals first and the fourth is then dropped. So
                // 1.99996 becomes "2.0000" and is expected as 2.000, where cutting alone would
                // give 1.999.
                const std::string all = printed("%.*f", 4, std::fabs(v));
                if (all[1] == '.') {
                    const std::string expected = (v < 0 ? "-" : " ") + all.substr(0, 1) + "." + all.substr(2, 3);
                    EXPECT_EQ(FormatNumber(fmFloat, 4, 0, v), expected) << v;
                }
            }
        }
        // Done once per magnitude, as negative values have no hexadecimal form. The limit is the
        // largest 32-bit number; converting a larger double to unsigned would be undefined.
        if (magnitude <= 4294967295.0) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(std::trunc(magnitude)));
            EXPECT_EQ(FormatNumber(fmHexadecimal, 8, 0, magnitude), hex) << magnitude;
        }
    }
}

TEST_F(FormatsTest, CommaLocaleShowsEveryPointAsComma) {
    // Replaces the separator of the fixture's US locale. The blank that stands for an unused point
    // stays a blank, and hexadecimal has no separator to change.
    platform::SetDecimalSeparator(",");
    const NumberCase cases[] = {
        {fmFixed, 3, 2, 12.5, " 012,50"},
        {fmFloat, 3, 2, 0.5, " 0,50"},
        {fmFloat, 3, 2, 123.456, " 123 "},
        {fmExponential, 3, 2, 1234.5, " 1,23E+03"},
        {fmUnformatted, 0, 0, 2.5, "2,5"},
        {fmHexadecimal, 4, 0, 255, "00FF"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.flags, c.digits, c.decimals, c.value), c.expected) << c.expected;
    }
}

TEST_F(FormatsTest, FormatValueAddsPlusSignPrefixAndSuffix) {
    TFormat f;
    f.Flags = fmFixed;
    f.Digits = 3;
    f.Decimals = 2;
    f.PlusSign = true;
    EXPECT_EQ(f.FormatValue(12.5), "+012.50");
    EXPECT_EQ(f.FormatValue(-12.5), "-012.50");
    f.Flags = fmFixed | fmNoLeadingZeros;
    // The plus takes the blank directly before the first digit, not the first column, so the text
    // keeps its width of 7.
    EXPECT_EQ(f.FormatValue(12.5), " +12.50");
    EXPECT_EQ(f.FormatValue(-12.5), " -12.50");
    f.Flags = fmFloat;
    f.Prefix = "U=";
    f.Suffix = " V";
    EXPECT_EQ(f.FormatValue(0.5), "U=+0.50 V");
    f.Flags = fmHexadecimal;  // no plus sign for hexadecimal
    f.Digits = 2;
    EXPECT_EQ(f.FormatValue(255), "U=FF V");
    // DecorateText takes a number that is already text and applies the same rules: the kind in
    // Flags decides whether a leading blank may become a plus.
    EXPECT_EQ(f.DecorateText(" 7"), "U= 7 V");
    f.Flags = fmExponential;
    EXPECT_EQ(f.DecorateText(" 7"), "U=+7 V");
    f.PlusSign = false;
    EXPECT_EQ(f.DecorateText(" 7"), "U= 7 V");
}

TEST_F(FormatsTest, NewFormatAndAssign) {
    const TFormat fresh;
    EXPECT_EQ(fresh.Flags, fmFloat);
    EXPECT_EQ(fresh.Digits, 3);
    EXPECT_EQ(fresh.Decimals, 2);
    EXPECT_FALSE(fresh.PlusSign);
    EXPECT_EQ(fresh.FormatValue(2.5), " 2.50");
    // Every field gets a value unlike a new format's, so one that Assign left out would keep its
    // default and differ from the source.
    TFormat other;
    other.Flags = fmBinary;
    other.Digits = 12;
    other.Decimals = 0;
    other.Prefix = "b";
    other.Suffix = "!";
    other.PlusSign = true;
    TFormat copy;
    copy.Assign(other);
    EXPECT_EQ(copy, other);
}

TEST_F(FormatsTest, StreamRecordRoundTripsAndKeepsBit7) {
    TFormat original;
    original.Flags = fmFixed | fmNoLeadingZeros | 0x80;
    original.Digits = 5;
    original.Decimals = 1;
    original.Prefix = "T=";
    // The literal is split because a hex escape takes every hex digit that follows; in one piece,
    // the C would become part of the escape.
    original.Suffix = " \xB0" "C";
    original.PlusSign = true;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        original.WriteToStream(writer);
    }
    // Taken after the writer's scope has ended, so the bytes are those of the finished record. The
    // cut record below is made from them.
    const QByteArray bytes = buffer.data();

    buffer.seek(0);
    TFormat read;
    // Bit 7 is set in advance here and clear in the second read below. Only the two together show
    // that the bit comes from the receiving format: the original had it set both times.
    read.Flags = 0x80 | fmFloat;
    {
        TReader reader(&buffer);
        read.ReadFromStream(reader, 45);
    }
    EXPECT_EQ(read.Flags, fmFixed | fmNoLeadingZeros | 0x80);  // bit 7 as it was
    EXPECT_EQ(read.Digits, 5);
    EXPECT_EQ(read.Decimals, 1);
    EXPECT_EQ(read.Prefix, "T=");
    EXPECT_EQ(read.Suffix, " \xB0" "C");
    EXPECT_TRUE(read.PlusSign);

    TFormat cleared;
    cleared.Flags = fmFloat;
    buffer.seek(0);
    {
        TReader reader(&buffer);
        cleared.ReadFromStream(reader, 3);
    }
    EXPECT_EQ(cleared.Flags, fmFixed | fmNoLeadingZeros);  // bit 7 not written, not read

    // A cut record fails and leaves the format as it was.
    QBuffer cut;
    cut.setData(bytes.left(bytes.size() - 3));
    cut.open(QIODevice::ReadOnly);
    TFormat untouched;
    EXPECT_THROW(
        {
            TReader reader(&cut);
            untouched.ReadFromStream(reader, 45);
        },
        EReadError);
    EXPECT_EQ(untouched, TFormat());
}

TEST_F(FormatsTest, KindNamesGoThroughTheTable) {
    // The table is program-wide, so it is freed at the end only if this test brought it into
    // being.
    const bool hadTable = TranslationTableExists();
    BuildTranslationTable();
    const int savedLanguage = LanguageIndex();
    SetLanguageIndex(0);
    // The name is an output parameter that is left alone when no kind bit is set, so a caller must
    // give it a sensible value first.
    std::string name = "unchanged";
    FormatKindName(0, name);
    EXPECT_EQ(name, "unchanged");
    FormatKindName(fmFloat, name);
    EXPECT_EQ(name, "Fliesskomma");
    FormatKindName(fmFloat | fmFixed, name);  // the last bit tested wins
    EXPECT_EQ(name, "Fest");
    FormatKindName(fmBinary, name);
    EXPECT_EQ(name, "Bin\xE4r");
    FormatKindName(fmUnformatted | fmExponential, name);
    EXPECT_EQ(name, "Unformatiert/$String");
    SetLanguageIndex(1);
    FormatKindName(fmHexadecimal, name);
    EXPECT_EQ(name, "Hexadecimal");
    FormatKindName(fmUnformatted, name);
    EXPECT_EQ(name, "Unformated/$String");
    SetLanguageIndex(2);
    FormatKindName(fmExponential, name);
    EXPECT_EQ(name, "Exponentiel");
    // Reached even after failed checks, since EXPECT does not leave the test; an ASSERT above
    // would skip it.
    SetLanguageIndex(savedLanguage);
    if (!hadTable) FreeTranslationTable();
}

TEST_F(FormatsTest, DurationTexts) {
    // Zero units are left out, in the middle too: 3605 is one hour, no minutes and 5 seconds,
    // hence "1h 05". Seconds get two digits once a larger unit stands before them, and
    // milliseconds appear only when there are some.
    const std::pair<double, const char*> cases[] = {
        {86400 + 2 * 3600 + 3 * 60 + 4.25, "1d 2h 03:04.250"},
        {3605, "1h 05"},
        {-90.5, "-1:30.500"},
        {7, "7"},
        {59.9996, "59.000"},  // rounds to a whole second without carrying
        {0, "0"},
        {86400, "1d 00"},
        {600.125, "10:00.125"},
    };
    for (auto [seconds, expected] : cases) EXPECT_EQ(DurationToText(seconds), expected) << seconds;
}

TEST_F(FormatsTest, TimeOfDayAndDateFollowTheLocale) {
    // The seconds passed to the functions are added to this start time. A start of 18:00 (base +
    // 0.75) plus six hours is midnight, so the date moves on to 8 March.
    const TDateTime base = DateOf(2024, 3, 7);
    const double quarterPast = 13 * 3600 + 45 * 60 + 7.25;
    {
        platform::ScopedLocale german(platform::LocaleSettings::German());
        EXPECT_EQ(TimeOfDayToText(false, quarterPast, base), "13:45:07,250");
        EXPECT_EQ(TimeOfDayToText(true, quarterPast, base), "13:45:07,25");
        EXPECT_EQ(TimeOfDayToText(true, 3 * 86400 + 5, base), "00:00:05");      // 0 ms: no text
        EXPECT_EQ(TimeOfDayToText(false, 86399.9996, base), "00:00:00,000");    // carries and wraps
        EXPECT_EQ(TimeOfDayToText(false, 3600, base + 0.5), "13:00:00,000");     // base time of day counts
        EXPECT_EQ(TimeOfDayToText(false, -1, base), "");
        EXPECT_EQ(DateToText(2 * 86400 + 5, base), "09.03.2024");
        EXPECT_EQ(DateToText(6 * 3600, base + 0.75), "08.03.2024");
        EXPECT_EQ(DateToText(-0.5, base), "");
        EXPECT_EQ(DateToText(0, 0), "30.12.1899");
        EXPECT_EQ(DateToText(1, std::nan("")), "");
        EXPECT_EQ(TimeOfDayToText(false, 1e300, std::nan("")), "00:00:00,000");  // unusable input: midnight
    }
    {
        platform::ScopedLocale english(platform::LocaleSettings::EnglishUS());
        // The milliseconds are appended after the locale's whole time text, so they follow "PM",
        // and with a comma although US numbers use a point. The true variant trims trailing zeros,
        // 250 to 25.
        EXPECT_EQ(TimeOfDayToText(false, quarterPast, base), "1:45:07 PM,250");
        EXPECT_EQ(TimeOfDayToText(true, quarterPast, base), "1:45:07 PM,25");
        EXPECT_EQ(DateToText(2 * 86400 + 5, base), "3/9/2024");
    }
}

TEST_F(FormatsTest, FileNamesColoursAndFolders) {
    EXPECT_EQ(MakeValidFileName("a\"*/:<>?\\|b"), "a_________b");
    EXPECT_EQ(MakeValidFileName("Messung 1.txt"), "Messung 1.txt");
    // A name that is only "." or ".." means a folder, so the whole of it becomes one underscore.
    // Three dots, or dots with more text after them, are kept.
    EXPECT_EQ(MakeValidFileName("."), "_");
    EXPECT_EQ(MakeValidFileName(".."), "_");
    EXPECT_EQ(MakeValidFileName("..."), "...");
    EXPECT_EQ(MakeValidFileName("../x"), ".._x");

    EXPECT_EQ(ColorToHtml(0x0000FF), "#FF0000");
    // Red is in the lowest byte, so the three bytes appear in reverse order: 0x123456 gives 56,
    // 34, 12.
    EXPECT_EQ(ColorToHtml(0x123456), "#563412");
    // As 32 bits this is 0xFF00000F. With the top byte set it is not read as a plain colour, which
    // would give #0F0000.
    EXPECT_EQ(ColorToHtml(-16777201), "#ECE9D8");

    const std::string web = WebServerDataFolder();
    EXPECT_GT(web.size(), std::string("TessoWebServer10/").size());
    // 17 is the length of the expected ending, slash included; the check before it requires a
    // parent path in front.
    EXPECT_EQ(web.substr(web.size() - 17), "TessoWebServer10/");
}

TEST_F(FormatsTest, ResolveDataFilePrefersTheDataFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ProgramFolder = root + "/prog/";
    // Without a closing slash, unlike ProgramFolder, so the lookup has to add one.
    ProjectFolder = root + "/proj";
    Touch(dir.filePath("proj/only.txt"));
    Touch(dir.filePath("proj/both.txt"));
    Touch(dir.filePath("prog/Data/both.txt"));
    Touch(dir.filePath("elsewhere/own.txt"));

    EXPECT_EQ(ResolveDataFile("only.txt"), root + "/proj/only.txt");
    EXPECT_EQ(ResolveDataFile("C:\\Messungen\\only.txt"), root + "/proj/only.txt");
    EXPECT_EQ(ResolveDataFile("both.txt"), root + "/prog/Data/both.txt");
    // A file found nowhere still gets a path, the one in the data folder, so a result does not
    // prove that the file exists.
    EXPECT_EQ(ResolveDataFile("missing.txt"), root + "/prog/Data/missing.txt");
    EXPECT_EQ(ResolveDataFile(root + "/elsewhere/own.txt"), root + "/elsewhere/own.txt");
    EXPECT_EQ(ResolveDataFile(""), "");
    EXPECT_EQ(ResolveDataFile("../../proj/only.txt"), root + "/proj/only.txt");  // only the name counts
    // In each place in any letter case.
    EXPECT_EQ(ResolveDataFile("C:\\Messungen\\ONLY.TXT"), root + "/proj/only.txt");
    EXPECT_EQ(ResolveDataFile("Both.TXT"), root + "/prog/Data/both.txt");
    EXPECT_EQ(ResolveDataFile(root + "/ELSEWHERE/Own.txt"), root + "/elsewhere/own.txt");
}

TEST_F(FormatsTest, DataFilesFollowTheProgramsWriteFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ProgramFolder = root + "/prog/";
    ProjectFolder = root + "/proj/";
    // The fixture does not save this folder. It is put back before the LocalFilePath checks, which
    // expect paths in the program folder.
    const std::string savedUser = UserWriteFolder;
    Touch(dir.filePath("prog/Data/both.txt"));
    Touch(dir.filePath("prog/Data/shipped.txt"));
    Touch(dir.filePath("user/Data/both.txt"));
    Touch(dir.filePath("user/Data/mine.txt"));
    EXPECT_EQ(DataWriteFolder(), root + "/prog/Data/");
    EXPECT_EQ(ResolveDataFile("mine.txt"), root + "/prog/Data/mine.txt");  // the user folder is not in use
    // The program folder is not writable: the user's copy first, new names in the user's folder.
    UserWriteFolder = root + "/user/";
    EXPECT_EQ(DataWriteFolder(), root + "/user/Data/");
    EXPECT_EQ(ResolveDataFile("both.txt"), root + "/user/Data/both.txt");
    EXPECT_EQ(ResolveDataFile("mine.txt"), root + "/user/Data/mine.txt");
    EXPECT_EQ(ResolveDataFile("shipped.txt"), root + "/prog/Data/shipped.txt");
    EXPECT_EQ(ResolveDataFile("new.txt"), root + "/user/Data/new.txt");
    UserWriteFolder = savedUser;

    // The folder that exists in other letters is the folder; a folder found nowhere stays as named.
    EXPECT_EQ(LocalFilePath("DATA\\BYTES.TXT"), root + "/prog/Data/BYTES.TXT");
    // An existing file is returned with the letters it has on disk, while BYTES.TXT above, which
    // does not exist, keeps the letters it was asked with.
    EXPECT_EQ(LocalFilePath("DATA\\SHIPPED.TXT"), root + "/prog/Data/shipped.txt");
    EXPECT_EQ(LocalFilePath("Nowhere\\BYTES.TXT"), root + "/prog/Nowhere/BYTES.TXT");
    EXPECT_EQ(LocalFilePath("/abs/x.txt"), "/abs/x.txt");
    EXPECT_EQ(LocalFilePath(""), "");
    EXPECT_EQ(FileNamePart("C:\\Daten\\x.smp"), "x.smp");
    // Both kinds of slash separate, and a path that ends in one has no name part.
    EXPECT_EQ(FileNamePart("/a/b/"), "");
}

TEST_F(FormatsTest, HelpOpensTheProgramsHelpAtTheContext) {
    // Declared outside the guard's block, so it outlives its time as the installed service and can
    // still be read afterwards.
    RecordingHelp help;
    {
        platform::ScopedHelpService guard(help);
        ProgramFolder = "/opt/nemrix/";
        ShowHelpContext(1234);
    }
    EXPECT_EQ(help.file, "/opt/nemrix/Tessoran40.CHM");
    EXPECT_EQ(help.context, 1234);
}

TEST_F(FormatsTest, HelpThatIsNotInstalledIsSaidInTheProgramsLanguage) {
    std::vector<std::string> notices;
    // The hook holds a reference to the local list, so it must be cleared before the test ends, or
    // a later notice would write to a destroyed vector.
    HelpMissingNotice() = [&](const std::string& text) { notices.push_back(text); };
    RecordingHelp help;
    help.installed = false;
    {
        platform::ScopedHelpService guard(help);
        for (const int language : {0, 1, 2}) {
            test::ScopedLanguage scoped(language);
            ShowHelpContext(18445);
        }
    }
    HelpMissingNotice() = nullptr;
    EXPECT_EQ(help.context, -1);  // nothing opened
    EXPECT_EQ(notices, (std::vector<std::string>{"Die Hilfeseiten sind nicht Teil dieser Version.",
                                                 "The help pages are not part of this version.",
                                                 "Les pages d'aide ne font pas partie de cette version."}));
    // The system's help has nothing to show without its pages.
    QTemporaryDir folder;
    platform::SystemHelpService system;
    const QString file = folder.path() + QStringLiteral("/Tessoran40.CHM");
    // The CHM file itself is not created at any point. What makes the help available is index.html
    // in a folder named like the file without its extension.
    EXPECT_FALSE(system.Available(file, 1));
    Touch(folder.path() + QStringLiteral("/Tessoran40/index.html"));
    EXPECT_TRUE(system.Available(file, 1));
}
