// The kit's text and path functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/KitUtils.h"

using namespace nemrix;

// Only spaces count as blank, whereas KitTrim also strips tabs and line ends. A text holding just
// a tab is therefore not blank, though trimming could empty it.
TEST(KitUtils, BlankMeansBlanksOnly) {
    EXPECT_TRUE(KitIsBlank(""));
    EXPECT_TRUE(KitIsBlank("   "));
    EXPECT_FALSE(KitIsBlank("\t"));
    EXPECT_FALSE(KitIsBlank(" a "));
    EXPECT_EQ(KitTrim("\t a b \r\n"), "a b");
}

// The coded form is the byte count in decimal, a colon, then four characters for each group of
// three bytes. The count tells the decoder where the text ends inside a filled-up last group.
TEST(KitUtils, SixBitTextRoundTrips) {
    struct Case {
        std::string text, coded;
    };
    const Case cases[] = {
        {"abc", "3:HF9S"},
        {"ab", "2:HF8P"},
        {"", std::string("0:8200")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KitToSixBitText(c.text), c.coded) << c.text;
        EXPECT_EQ(KitFromSixBitText(c.coded), c.text) << c.coded;
    }
    // Every byte value and lengths across the group boundaries come back.
    for (size_t n : {1u, 4u, 5u, 6u, 256u}) {
        std::string text;
        // 37 is odd, so 256 successive values of i give each byte value exactly once, zero bytes
        // included.
        for (size_t i = 0; i < n; ++i) text += static_cast<char>((i * 37 + 11) & 0xFF);
        const std::string coded = KitToSixBitText(text);
        // Digits of the length, the colon and four characters per started group: n = 4 gives 1 + 1
        // + 8 = 10, n = 256 gives 3 + 1 + 344 = 348.
        EXPECT_EQ(coded.size(), std::to_string(n).size() + 1 + (n + 2) / 3 * 4);
        for (char c : coded.substr(coded.find(':') + 1)) EXPECT_TRUE(c >= '0' && c < '0' + 64);
        EXPECT_EQ(KitFromSixBitText(coded), text);
    }
    // A length beyond what the groups carry gives what they carry; no colon gives nothing.
    EXPECT_EQ(KitFromSixBitText("99:HF9S"), "abc");
    EXPECT_EQ(KitFromSixBitText("HF9S"), "");
}

TEST(KitUtils, TextBeforeAndAfterACharacter) {
    EXPECT_EQ(KitTextBefore("name=value", '='), "name");
    EXPECT_EQ(KitTextAfter("name=value", '='), "value");
    // When the character is missing, both functions return the whole text, so a caller cannot tell
    // this case from the result alone.
    EXPECT_EQ(KitTextBefore("name=value", '#'), "name=value");
    EXPECT_EQ(KitTextAfter("name=value", '#'), "name=value");
    // The part after the character is cut to 255 bytes, here from 300.
    EXPECT_EQ(KitTextAfter("a=" + std::string(300, 'x'), '=').size(), 255u);
}

// A separator at the end closes the last piece and opens no new one, while one at the start or two
// in a row give an empty piece.
TEST(KitUtils, SplitTextKeepsInnerEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a;;b", {"a", "", "b"}},
        {"a;b;", {"a", "b"}},
        {";a", {"", "a"}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases) {
        // The old entry shows that splitting replaces the list's content.
        TKitStrings list{"old"};
        KitSplitText(c.text, ';', &list);
        EXPECT_EQ(list, c.lines) << c.text;
    }
    TKitStrings untouched{"old"};
    // Empty text is the exception: it leaves the list as it was instead of clearing it.
    KitSplitText("", ';', &untouched);
    EXPECT_EQ(untouched, TKitStrings{"old"});
    KitSplitText("a;b", ';', nullptr);  // no list: nothing
}

// Folders go from the left until the result fits. The full path has 31 characters; at 25, dropping
// only "data" would leave 30, so "projects" goes too and 21 remain. At 15 the result fits exactly.
// The file name is never cut, even when it is longer than the limit.
TEST(KitUtils, ShortenPathDropsFoldersThenTheDrive) {
    const std::string path = "C:/data/projects/board/main.prj";
    struct Case {
        int max;
        std::string shortened;
    };
    const Case cases[] = {
        {40, path},
        {25, "C:/.../board/main.prj"},
        {15, "C:/.../main.prj"},
        {12, ".../main.prj"},
        {3, "main.prj"},  // the last ".../" goes too
    };
    for (const Case& c : cases) EXPECT_EQ(KitShortenPath(path, c.max), c.shortened) << c.max;
    EXPECT_EQ(KitShortenPath("/usr/share/nemrix/lib/x.bib", 20), "/.../lib/x.bib");
    EXPECT_EQ(KitDropFirstFolder("/"), "");
    EXPECT_EQ(KitDropFirstFolder("/a/b/"), "/.../b/");
    // A leading ".../" is not kept beside a new one; the next folder is swallowed into it.
    EXPECT_EQ(KitDropFirstFolder(".../b/c/"), ".../c/");
}

TEST(KitUtils, TrailingSeparators) {
    // Empty text becomes the root, so a caller joining a file name to an empty folder gets an
    // absolute path.
    EXPECT_EQ(KitAddBackslash(""), "/");
    EXPECT_EQ(KitAddBackslash("  "), "  /");
    EXPECT_EQ(KitAddBackslash("/tmp"), "/tmp/");
    EXPECT_EQ(KitAddBackslash("/tmp/"), "/tmp/");
    EXPECT_EQ(KitRemoveBackslash(""), "");
    EXPECT_EQ(KitRemoveBackslash("  "), "  ");
    // Only one separator is removed per call.
    EXPECT_EQ(KitRemoveBackslash("/tmp//"), "/tmp/");
    EXPECT_EQ(KitRemoveBackslash("/tmp"), "/tmp");
}

// Positions count from 1. A length running past the end is cut, a start past the end gives empty
// text, and an insert position past the end appends.
TEST(KitUtils, SubstringsAndLists) {
    EXPECT_EQ(KitMidStr("abcdef", 2, 3), "bcd");
    EXPECT_EQ(KitMidStr("abc", 3, 10), "c");
    EXPECT_EQ(KitMidStr("abc", 4, 1), "");
    EXPECT_EQ(KitInsert("XY", "abc", 2), "aXYbc");
    EXPECT_EQ(KitInsert("XY", "abc", 9), "abcXY");
    EXPECT_EQ(KitStringOfChar(3, '-'), "---");
    // Empty text yields a null pointer, not a pointer to an empty string.
    EXPECT_EQ(KitPChar(""), nullptr);
    int n = 4;
    EXPECT_EQ(KitAddOne(n), 5);
    EXPECT_EQ(n, 5);
    TKitStrings target{"x"};
    const TKitStrings source{"a", "b"};
    KitCopyList(&source, &target);
    EXPECT_EQ(target, source);
    // A null source leaves the target unchanged rather than clearing it.
    KitCopyList(nullptr, &target);
    EXPECT_EQ(target, source);
}
