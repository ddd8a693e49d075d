// The recorder file: the bytes of a small recording against a golden text, the time base table,
// the reader's first-line, headline and refusal rules, and a save that does not fit.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "common/FileSizeLimit.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "frontpanel/instruments/YtRecording.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

// The recording behind kGolden: the values set here stand in that text, so the two have to change
// together.
TGrfData SmallRecording() {
    TGrfData d;
    d.TimebaseIndex = 6;
    d.XCaption = "t";
    d.UnitCaption = "mV";
    d.XMin = 0;
    d.XMax = 10;
    d.YMin = -10;
    d.YMax = 10;
    d.XLowLimit = -1e33;
    d.XHighLimit = 1e33;
    d.YLowLimit = -1e20;
    d.YHighLimit = 1e20;
    d.Headline = "Versuch 3";
    d.TimeMode = 1;
    // 46023.5 has an exact binary form, so its text of 15 digits reads back to the same number.
    d.StartZeit = 46023.5;
    d.CommentLines = {"Zeile 1"};
    // Taken from the table and not written as 0.1: the table's value prints as
    // 1.00000000000023E-0001, which the golden text holds, while 0.1 would print with zeros to the
    // end.
    const double tenth = static_cast<double>(YtTimebaseSeconds(6));
    // In the file the colours are decimal: 0x0000FF is 255, 0xFF0000 is 16711680, 0x008000 is
    // 32768 and 0xFF00FF is 16711935.
    const uint32_t colours[4] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF};
    for (uint32_t colour : colours) {
        TGrfCurve c;
        c.Colour = static_cast<int32_t>(colour);
        d.Curves.push_back(c);
    }
    // Only the first curve gets points; the other three show that a curve without points still
    // writes its texts, its colour and a count of 0.
    d.Curves[0].Points = {{0, -0.0025}, {tenth, 10}};
    // The semicolon and equals signs must come through unchanged: a note's text has a line to
    // itself, and its four numbers follow on lines of their own.
    d.Notes.push_back({"x=1 ; y=2", 1.5, 2.5, 1, 2});
    return d;
}

// One value per line, ended by CR LF; comment lines, curves, points and notes are each preceded by
// their count. A real takes 23 characters: a sign column, 15 significant digits and an exponent of
// four digits. The tests below that swap a number by find and replace depend on that width.
const char kGolden[] =
    "6\r\nt\r\nmV\r\n"
    " 0.00000000000000E+0000\r\n 1.00000000000000E+0001\r\n-1.00000000000000E+0001\r\n 1.00000000000000E+0001\r\n"
    "-1.00000000000000E+0033\r\n 1.00000000000000E+0033\r\n-1.00000000000000E+0020\r\n 1.00000000000000E+0020\r\n"
    "Versuch 3#FileVersion40\r\n1\r\n 4.60235000000000E+0004\r\n"
    "1\r\nZeile 1\r\n"
    "4\r\n"
    "\r\nKurve\r\n255\r\n2\r\n"
    " 0.00000000000000E+0000\r\n-2.50000000000000E-0003\r\n 1.00000000000023E-0001\r\n 1.00000000000000E+0001\r\n"
    "\r\nKurve\r\n16711680\r\n0\r\n"
    "\r\nKurve\r\n32768\r\n0\r\n"
    "\r\nKurve\r\n16711935\r\n0\r\n"
    "1\r\nx=1 ; y=2\r\n"
    " 1.50000000000000E+0000\r\n 2.50000000000000E+0000\r\n 1.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n";

TEST(RecorderFile, WritesTheGoldenTextAndReadsItBack) {
    EXPECT_EQ(WriteGrfText(SmallRecording()), kGolden);
    const TGrfData back = ReadGrfText(kGolden);
    EXPECT_EQ(back.Version, 40);
    EXPECT_EQ(back.Headline, "Versuch 3");
    EXPECT_EQ(back.TimeMode, 1);
    EXPECT_DOUBLE_EQ(back.StartZeit, 46023.5);
    ASSERT_EQ(back.Curves.size(), 4u);
    ASSERT_EQ(back.Curves[0].Points.size(), 2u);
    EXPECT_DOUBLE_EQ(back.Curves[0].Points[0].Y, -0.0025);
    // 15 significant digits keep the 6-byte real of 0.1 apart from 0.1.
    EXPECT_NEAR(back.Curves[0].Points[1].X, static_cast<double>(YtTimebaseSeconds(6)), 1e-15);
    // The two values lie 2.3e-14 apart, well above the tolerance of 1e-15 in the check before, so
    // a reader that rounded to 0.1 would fail both checks.
    EXPECT_NE(back.Curves[0].Points[1].X, 0.1);
    EXPECT_EQ(back.Curves[3].Colour, 16711935);
    ASSERT_EQ(back.Notes.size(), 1u);
    EXPECT_EQ(back.Notes[0].Text, "x=1 ; y=2");
    EXPECT_DOUBLE_EQ(back.Notes[0].LabelY, 2.5);
    // Writing the data read back covers the fields not checked one by one, such as the limits, the
    // comment line and the empty curves.
    EXPECT_EQ(WriteGrfText(back), kGolden);
}

TEST(RecorderFile, TimebaseTable) {
    EXPECT_EQ(YtTimebaseTexts().size(), 20u);
    EXPECT_EQ(YtTimebaseText(0), "1 ms");
    EXPECT_EQ(YtTimebaseText(3), "10 ms");
    EXPECT_EQ(YtTimebaseText(19), "30 min");
    // The table has the indexes 0 to 19. Outside them the lookups answer with an empty text or 0
    // seconds, whereas the file reader moves such an index to the nearest entry.
    EXPECT_EQ(YtTimebaseText(20), "");
    EXPECT_EQ(YtTimebaseSeconds(15), 120.0L);
    EXPECT_EQ(YtTimebaseSeconds(-1), 0.0L);
    // The stored 0.1 is the 6-byte real's value.
    EXPECT_NE(YtTimebaseSeconds(6), 0.1L);
    EXPECT_NEAR(static_cast<double>(YtTimebaseSeconds(6)), 0.1, 1e-12);
}

// The head of a file whose first line and headline vary (the ranges and limits 0..1); one empty
// curve follows.
std::string FileWith(const std::string& head, const std::string& headline, bool withTimeMode) {
    // The head is one line, the x caption, or two when a time base comes first.
    std::string text = head;
    text += "mV\r\n";
    // The ends alternate between 0 and 1, so both ranges have a span and pass the reader's range
    // check.
    for (int i = 0; i < 8; ++i) text += i % 2 == 0 ? " 0.00000000000000E+0000\r\n" : " 1.00000000000000E+0000\r\n";
    text += headline + "\r\n";
    // Time mode and start time belong only under a headline with the version mark. The flag has to
    // match the headline, or the lines that follow are taken for the wrong fields.
    if (withTimeMode) text += "2\r\n 4.60230000000000E+0004\r\n";
    text += "0\r\n1\r\nextra\r\nKurve\r\n255\r\n0\r\n0\r\n";
    return text;
}

// A first line that begins with a number from the table is the time base, even with words after
// it, and the x caption is then the next line. Other text, and also "99999", is itself the caption
// and leaves the time base at 6.
TEST(RecorderFile, FirstLineAndHeadlineRules) {
    const struct {
        std::string head;
        bool hasTimebase;
        int timebase;
        std::string xCaption;
    } firstLines[] = {
        {"Messung\r\n", false, 6, "Messung"},
        {"0\r\nZeit\r\n", true, 0, "Zeit"},
        {"12 Messwerte\r\nZeit\r\n", true, 12, "Zeit"},
        {"99999\r\n", false, 6, "99999"},
        // A time base outside the table is taken as its nearest entry.
        {"25\r\nZeit\r\n", true, 19, "Zeit"},
        {"20\r\nZeit\r\n", true, 19, "Zeit"},
        {"-3\r\nZeit\r\n", true, 0, "Zeit"},
    };
    for (const auto& c : firstLines) {
        const TGrfData d = ReadGrfText(FileWith(c.head, "Kopf#FileVersion40", true));
        EXPECT_EQ(d.HasTimebase, c.hasTimebase) << c.head;
        EXPECT_EQ(d.TimebaseIndex, c.timebase) << c.head;
        EXPECT_EQ(d.XCaption, c.xCaption) << c.head;
        // Shows that the reader took the right number of lines for the head: with one too many or
        // too few, "mV" would not land here.
        EXPECT_EQ(d.UnitCaption, "mV") << c.head;
        EXPECT_EQ(d.TimeMode, 2) << c.head;
    }
    const TGrfData v40 = ReadGrfText(FileWith("6\r\nt\r\n", "Versuch 3#FileVersion40", true));
    EXPECT_EQ(v40.Headline, "Versuch 3");
    EXPECT_EQ(v40.Version, 40);
    // Without the mark: version 0, and the next line is the comment count.
    const TGrfData v0 = ReadGrfText(FileWith("6\r\nt\r\n", "Versuch 3", false));
    EXPECT_EQ(v0.Headline, "Versuch 3");
    EXPECT_EQ(v0.Version, 0);
    ASSERT_EQ(v0.Curves.size(), 1u);
    // This text stands behind the counts, so it is right only if no line was taken for a time mode
    // or a start time.
    EXPECT_EQ(v0.Curves[0].ExtraText, "extra");
    // Line ends with LF alone read as well.
    std::string lf = FileWith("6\r\nt\r\n", "Kopf#FileVersion40", true);
    std::erase(lf, '\r');
    EXPECT_EQ(ReadGrfText(lf).Curves.size(), 1u);
}

TEST(RecorderFile, RefusesTruncatedMalformedAndOversizedFiles) {
    const std::string good = WriteGrfText(SmallRecording());
    std::string fiveCurves = good;
    // Only the count changes; four curves still follow.
    fiveCurves.replace(fiveCurves.find("\r\n4\r\n"), 5, "\r\n5\r\n");
    std::string hugeCount = good;
    // Two points follow a count of 10^9. The refusal must be an EGrfError; an attempt to reserve
    // the memory would throw another type and fail the test.
    hugeCount.replace(hugeCount.find("255\r\n2\r\n"), 8, "255\r\n1000000000\r\n");
    std::string badNumber = good;
    badNumber.replace(badNumber.find("-2.50000000000000E-0003"), 23, "-2.5x");
    std::string badVersion = good;
    badVersion.replace(badVersion.find("#FileVersion40"), 14, "#FileVersionXL");
    std::string negative = good;
    // The match is the count of comment lines, the "1" just before "Zeile 1".
    negative.replace(negative.find("1\r\nZeile"), 1, "-1");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"truncated point list", good.substr(0, good.find(" 1.00000000000023E-0001"))},
        {"count of 10^9", hugeCount},
        {"five curves", fiveCurves},
        {"malformed real", badNumber},
        {"version not an integer", badVersion},
        {"negative count", negative},
        {"empty file", ""},
    };
    for (const auto& c : cases) EXPECT_THROW(ReadGrfText(c.text), EGrfError) << c.name;
}

// Ranges the chart cannot show are refused where they stand, in the program's language: ends that
// are no finite numbers, and a span below what the numbers resolve at its magnitude.
TEST(RecorderFile, RefusesRangesTheChartCannotShow) {
    const std::string good = WriteGrfText(SmallRecording());
    const auto with = [&](const char* xMax, const char* yMax) {
        std::string text = good;
        text.replace(text.find(" 1.00000000000000E+0001"), 23, xMax);  // line 5
        // Both upper ends have the same text, so the one for y is found by the line after it, the
        // lower x limit; only its own 23 characters are replaced.
        if (yMax != nullptr) text.replace(text.find(" 1.00000000000000E+0001\r\n-1.00000000000000E+0033"), 23, yMax);
        return text;
    };
    // These ends differ by 1e11 at 1e25, a relative span of 1e-14, which is refused. The text read
    // at the end of this test has a span of 5e14, or 5e-11, and is accepted.
    std::string farOff = good;
    farOff.replace(farOff.find(" 0.00000000000000E+0000"), 23, " 1.00000000000000E+0025");  // XMin, line 4
    farOff.replace(farOff.find(" 1.00000000000000E+0001"), 23, " 1.00000000000001E+0025");
    const struct {
        const char* name;
        std::string text;
        // The expected texts hold one byte per character. The literals break off after \xDF
        // because the "e" that follows is a hex digit and would be read as part of the escape.
        const char* german;
        const char* english;
        const char* french;
    } cases[] = {
        {"1e25 to its last digit", farOff, "Schreiberdatei, Zeile 5: ein Bereich, zu schmal f\xFCr seine Gr\xF6\xDF" "enordnung",
         "Recorder file, line 5: a range too narrow for its magnitude",
         "Fichier d'enregistreur, ligne 5 : une plage trop \xE9troite pour son ordre de grandeur"},
        {"x end not a number", with("nan", nullptr), "Schreiberdatei, Zeile 5: kein endlicher Wert",
         "Recorder file, line 5: not a finite value", "Fichier d'enregistreur, ligne 5 : pas une valeur finie"},
        {"x end beyond double", with(" 1.00000000000000E+4000", nullptr), "Schreiberdatei, Zeile 5: kein endlicher Wert",
         "Recorder file, line 5: not a finite value", "Fichier d'enregistreur, ligne 5 : pas une valeur finie"},
        {"y span zero", with(" 1.00000000000000E+0001", "-1.00000000000000E+0001"),
         "Schreiberdatei, Zeile 7: ein Bereich, zu schmal f\xFCr seine Gr\xF6\xDF" "enordnung",
         "Recorder file, line 7: a range too narrow for its magnitude",
         "Fichier d'enregistreur, ligne 7 : une plage trop \xE9troite pour son ordre de grandeur"},
    };
    for (const auto& c : cases) {
        for (int language : {0, 1, 2}) {
            test::ScopedLanguage scoped(language);
            try {
                ReadGrfText(c.text);
                // Without this a text that is read without an exception would pass unnoticed.
                ADD_FAILURE() << c.name << " was read";
            } catch (const EGrfError& e) {
                EXPECT_EQ(e.what(), std::string(language == 0 ? c.german : language == 1 ? c.english : c.french))
                    << c.name;
            }
        }
    }
    // Far from zero with a span the numbers resolve, and the program's own files, are read.
    std::string resolved = farOff;
    resolved.replace(resolved.find(" 1.00000000000001E+0025"), 23, " 1.00000000005000E+0025");
    EXPECT_DOUBLE_EQ(ReadGrfText(resolved).XMin, 1e25);
    EXPECT_DOUBLE_EQ(ReadGrfText(good).XMax, 10);
}

TEST(RecorderFile, FilesOnDisk) {
    QTemporaryDir dir;
    const std::string name = PathFromQ(dir.filePath(QStringLiteral("a.GRF")));
    WriteGrfFile(name, SmallRecording());
    QFile file(FromCp1252(name));
    // Opened without the text flag, so the CR LF ends are compared as they stand on the disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), kGolden);
    EXPECT_EQ(ReadGrfFile(name).Curves[0].Points.size(), 2u);
    EXPECT_THROW(ReadGrfFile(PathFromQ(dir.filePath(QStringLiteral("missing.GRF")))), EGrfError);
    EXPECT_THROW(WriteGrfFile(PathFromQ(dir.filePath(QStringLiteral("no/such/folder/b.GRF"))), SmallRecording()),
                 EGrfError);
}

// A recording that does not fit: the save says why (the system's reason, never "Unknown error"),
// and the file saved before stays as it was, with no temporary file beside it. A file size limit
// stops the write part-way anywhere; a full file system is mounted when the test runs as root.
TEST(RecorderFile, ASaveThatDoesNotFitKeepsTheOldFileAndSaysWhy) {
    test::ScopedLanguage german(0);
    TGrfData big = SmallRecording();
    // Each point takes two lines of 25 bytes, so 20000 points come to about 1,000,000 bytes, far
    // more than the 64 KiB of either run, while the small recording fits.
    for (int k = 0; k < 20000; ++k) big.Curves[1].Points.push_back({k * 0.1, k * 0.5});
    // Saves the small recording, then the big one over it, and expects the second save to fail
    // with the first still in place. Both ways of running out of room share these steps.
    const auto expectRefused = [&](const std::string& folder) {
        const std::string name = folder + "/messung.GRF";
        WriteGrfFile(name, SmallRecording());
        const std::string prefix = "Datei \"" + name + "\" kann nicht geschrieben werden.";
        try {
            WriteGrfFile(name, big);
            ADD_FAILURE() << "the save did not fail";
        } catch (const EGrfError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            // More than three characters must follow the prefix, so a bare full stop or line break
            // does not count as a reason.
            EXPECT_GT(message.size(), prefix.size() + 3) << message;
            EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
            EXPECT_EQ(message.find("Unbekannter Fehler"), std::string::npos) << message;
        }
        QFile file(FromCp1252(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), kGolden);
        EXPECT_EQ(QDir(FromCp1252(folder)).entryList(QDir::Files), QStringList{QStringLiteral("messung.GRF")});
    };

    QTemporaryDir dir;
    {
        SCOPED_TRACE("file size limit");
        test::TFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Set());
        expectRefused(PathFromQ(dir.path()));
    }
    // The run under the file size limit is done by now, so a skip gives up the second run only.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // The mount point lies inside the temporary folder, so it has to be unmounted before that
    // folder is removed at the end of the test.
    const std::string folder = PathFromQ(dir.filePath(QStringLiteral("klein")));
    ASSERT_TRUE(QDir().mkpath(FromCp1252(folder)));
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs here";
    {
        SCOPED_TRACE("full file system");
        expectRefused(folder);
    }
    ::umount(folder.c_str());
}

}  // namespace
}  // namespace nemrix
