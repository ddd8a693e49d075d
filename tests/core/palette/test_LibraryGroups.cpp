// The palette group table, its menu and the next/previous group navigation.
#include <gtest/gtest.h>

#include <set>

#include "core/palette/LibraryGroups.h"
#include "core/text/Translator.h"

namespace nemrix {
namespace {

class LibraryGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTranslationTable();
        SetLanguageIndex(0);
    }
    void TearDown() override { SetLanguageIndex(0); }
};

TEST_F(LibraryGroupsTest, TableAndMenu) {
    const TLibraryGroupTable table = BuildLibraryGroupTable();
    EXPECT_EQ(table[2].FileName, "gatter.bib");
    EXPECT_EQ(table[36].FileName, "Schreiber.bib");
    EXPECT_EQ(table[16].Caption, "Anzeigen");
    EXPECT_EQ(table[9].Caption, "Ram && Rom");
    EXPECT_EQ(table[17].FileName, table[27].FileName);
    for (const TLibraryGroup& g : table) {
        EXPECT_LE(g.Caption.size(), kGroupCaptionLength);
        EXPECT_LE(g.FileName.size(), kGroupFileNameLength);
        EXPECT_LT(g.Heading, kLibraryHeadingCount);
    }

    const TLibraryMenu menu(table);
    const auto& h = menu.Headings();
    EXPECT_EQ(h[0], (std::vector<int>{16, 1, 0, 36, 22}));
    EXPECT_EQ(h[3], (std::vector<int>{48, 37, 38, 39, 35, kSeparatorTag, 11}));
    EXPECT_EQ(h[2].back(), 15);
    EXPECT_EQ(h[4].front(), 12);
    EXPECT_EQ(h[4].back(), 49);
    // Every record is in the menu once, except the two "Digitales" records.
    std::set<int> listed;
    for (const auto& heading : h) {
        for (int tag : heading) {
            if (tag != kSeparatorTag) {
                EXPECT_TRUE(listed.insert(tag).second) << tag;
            }
        }
    }
    EXPECT_EQ(listed.size(), 58u);
    EXPECT_EQ(listed.count(17) + listed.count(27), 0u);
    EXPECT_EQ(menu.FindPosition(35), (std::pair<int, int>{3, 4}));
    EXPECT_EQ(menu.FindPosition(17), (std::pair<int, int>{-1, -1}));
}

TEST_F(LibraryGroupsTest, CaptionsByLanguage) {
    SetLanguageIndex(1);
    TLibraryGroupTable table = BuildLibraryGroupTable();
    EXPECT_EQ(table[2].Caption, "Gates");
    EXPECT_EQ(table[40].Caption, "Conrad");
    EXPECT_EQ(table[39].Caption, "Hotkeys");
    SetLanguageIndex(2);
    table = BuildLibraryGroupTable();
    EXPECT_EQ(table[26].Caption, "Port d\xB4" "acc\xE8s");
    EXPECT_EQ(table[39].Caption, Translate("Hotkeys"));
    EXPECT_EQ(table[39].Caption, "Raccourcis");
    EXPECT_EQ(table[2].FileName, "gatter.bib");
}

TEST_F(LibraryGroupsTest, NextAndPrevious) {
    const TLibraryMenu menu(BuildLibraryGroupTable());
    struct Case {
        int from;
        int next;
        int previous;
    };
    const Case cases[] = {
        {16, 1, 49},   // first of "Frontplattenelemente"; before it the last of "Hardware"
        {22, 14, 36},  // last of its heading: the first item of the next heading
        {35, 11, 39},  // a separator is skipped
        {11, 12, 35},
        {45, 15, 44},
        {15, 48, 45},
        {49, 16, 41},  // the last of "Hardware" wraps to the first heading
        {17, 16, 49},  // a record outside the menu counts as before the first item
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.NextGroup(c.from), c.next) << c.from;
        EXPECT_EQ(menu.PreviousGroup(c.from), c.previous) << c.from;
    }
}

}  // namespace
}  // namespace nemrix
