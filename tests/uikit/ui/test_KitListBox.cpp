// The header list box: cells of a row under the header sections, the grid lines, the column widths
// as text, the selection modes and the row colours.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>

#include "uikit/KitColors.h"
#include "uikit/ui/KitListBox.h"
#include "core/stream/IniFile.h"
#include "uikit/KitIniCtrl.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {
namespace {

using Sections = std::vector<TKitListBox::THeaderSection>;

Sections Widths(std::initializer_list<int> widths) {
    Sections sections;
    for (int width : widths) sections.push_back({QString(), width, Qt::AlignLeft});
    return sections;
}

TEST(KitListBox, CellsOfARowAndTheirPlacesUnderTheSections) {
    struct Case {
        const char* row;
        QStringList cells;
    };
    for (const Case& c : std::vector<Case>{{"a;;b", {"a", "", "b"}},
                                           {"a;b;c;d", {"a", "b", "c", "d"}},
                                           {"a;b;", {"a", "b"}},
                                           {";a", {"", "a"}},
                                           {"abc", {"abc"}}}) {
        EXPECT_EQ(TKitListBox::SplitCells(QString::fromLatin1(c.row), QLatin1Char(';')), c.cells) << c.row;
    }

    // Each cell from the running left + 1 to left + width - 1 (exclusive), at most to the client
    // width - 1; only as many cells as sections are drawn.
    const QRect row(0, 10, 1000, 16);
    std::vector<QRect> rects = TKitListBox::CellRects(Widths({90, 230, 70}), row, 1000);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRect(QPoint(1, 10), QPoint(88, 25)));
    EXPECT_EQ(rects[1], QRect(QPoint(91, 10), QPoint(318, 25)));
    EXPECT_EQ(rects[2], QRect(QPoint(321, 10), QPoint(388, 25)));
    rects = TKitListBox::CellRects(Widths({90, 230, 70}), row, 300);
    EXPECT_EQ(rects[1], QRect(QPoint(91, 10), QPoint(298, 25)));
    EXPECT_LE(rects[2].width(), 0);

    // Vertical grid lines at x - 1 of every running sum, none within one pixel of the client width.
    const Sections four = Widths({90, 230, 70, 200});
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 565), (std::vector<int>{89, 319, 389, 589}));
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 591), (std::vector<int>{89, 319, 389}));
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 589), (std::vector<int>{89, 319, 389}));
}

TEST(KitListBox, ColumnWidthsAsTextAddMissingSections) {
    TKitListBox box;
    ASSERT_EQ(box.HeaderSections().size(), 1u);
    box.SetColumnWidths(QStringLiteral("90,230,70,200"));
    ASSERT_EQ(box.HeaderSections().size(), 4u);
    EXPECT_EQ(box.HeaderSections()[0].Text, QString());
    EXPECT_EQ(box.HeaderSections()[1].Text, QStringLiteral("S. 2"));
    EXPECT_EQ(box.HeaderSections()[3].Text, QStringLiteral("S. 4"));
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,230,70,200"));
    EXPECT_EQ(box.Header()->sectionSize(1), 230);
    box.SetHeaderSections({});
    EXPECT_EQ(box.GetColumnWidths(), QString());

    // A section sized in the header keeps its new width.
    box.SetColumnWidths(QStringLiteral("40,50"));
    box.Header()->resizeSection(1, 75);
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("40,75"));
}

TEST(KitListBox, SelectionModesAndTheSelectEvent) {
    TKitListBox box;
    box.SetItems({"a;1", "b;2", "c;3"});
    int selects = 0;
    box.OnSelect = [&](TKitListBox&) { ++selects; };
    EXPECT_EQ(box.List()->selectionMode(), QAbstractItemView::SingleSelection);
    box.SetMultiSelect(true);
    EXPECT_EQ(box.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    box.SetExtendedSelect(false);
    EXPECT_EQ(box.List()->selectionMode(), QAbstractItemView::MultiSelection);
    box.SetExtendedSelect(true);

    box.SetSelected(0, true);
    box.SetSelected(2, true);
    EXPECT_EQ(box.SelCount(), 2);
    EXPECT_TRUE(box.Selected(2));
    EXPECT_FALSE(box.Selected(1));
    EXPECT_FALSE(box.Selected(7));
    EXPECT_EQ(selects, 2);
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.SelCount(), 0);
}

TEST(KitListBox, AlternateRowColoursAndVerticalGridLines) {
    KitLoadClassicColors();
    TKitListBox box;
    box.resize(300, 120);
    box.SetHeaderSections(Widths({60, 60}));
    box.SetHeaderHeight(20);
    box.SetItemHeight(16);
    box.SetColor(clWhite);
    box.SetAlternateColors(true);
    box.SetAltLineColor(0x00FF00);     // green
    box.SetSelectedColor(0x0000FF);    // red
    box.SetGridVertColor(0xFF0000);    // blue
    box.SetGridLines(TKitListBox::glVertical);
    box.SetItems({"", "", ""});
    box.show();  // the list lays its rows out

    // Rows of blanks: only their backgrounds, no grid lines.
    QCoreApplication::processEvents();
    QImage image = box.List()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(59, 8)), QColor(255, 255, 255));

    box.SetItems({"a;b", "c;d", "e;f"});
    box.SetSelected(2, true);
    image = box.List()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 255, 255));  // row 0
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));     // row 1: alternate colour
    EXPECT_EQ(QColor(image.pixel(250, 40)), QColor(255, 0, 0));     // row 2: selected
    // The lines run at 59 and 119 over the whole list, below the rows too.
    for (int y : {8, 24, 90}) {
        EXPECT_EQ(QColor(image.pixel(59, y)), QColor(0, 0, 255)) << y;
        EXPECT_EQ(QColor(image.pixel(119, y)), QColor(0, 0, 255)) << y;
    }
    EXPECT_EQ(box.List()->geometry().top(), 20);
    box.SetHeaderVisible(false);
    EXPECT_EQ(box.List()->geometry().top(), 0);
}


TEST(KitListBox, ColumnWidthsFromAFileChangeOnlyWhatTheyCanAndAreBounded) {
    TKitListBox box;
    box.SetColumnWidths(QStringLiteral("10,20,30,40"));
    box.SetColumnWidths(QStringLiteral("90,x,-5,70"));  // raises nothing
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,20,30,70"));
    box.SetColumnWidths(QStringLiteral("1,2,99999,4"));
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("1,2,30,4"));

    // A section a bad token adds is still added, with the header's default width.
    TKitListBox added;
    added.SetColumnWidths(QStringLiteral("5,abc"));
    ASSERT_EQ(added.HeaderSections().size(), 2u);
    EXPECT_EQ(added.HeaderSections()[1].Width, added.Header()->defaultSectionSize());

    QStringList many;
    for (int i = 0; i < 10000; ++i) many << QStringLiteral("3");
    TKitListBox bounded;
    bounded.SetColumnWidths(many.join(QLatin1Char(',')));
    EXPECT_EQ(bounded.HeaderSections().size(), std::size_t(TKitListBox::kMaxSections));
    EXPECT_EQ(bounded.GetIntProp(5), TKitListBox::kMaxSections);
}

class KitListBoxIni : public ::testing::Test {
protected:
    KitListBoxIni() {
        RegisterKitIniFiles();
        ini.SetTarget(TKitIniTarget::itIniFile);
        ini.SetIniPrefix(TKitPathPrefix::ppFixed);
        ini.SetIniFile(KitToBytes(dir.path()) + "/list");
    }
    ~KitListBoxIni() override { SetKitIniFileOpener(nullptr); }
    QTemporaryDir dir;
    TKitIniCtrl ini;
};

TEST_F(KitListBoxIni, TheWidthsAreReadAtTheEndOfTheSetUpAndWrittenOnDestruction) {
    ASSERT_TRUE(ini.WriteString("Hardware", "Columns", "90,230,70,200"));
    std::vector<std::string> events;
    {
        TKitListBox box;
        box.IniUse = TKitIniUse::ioUseLink;
        box.IniLink = &ini;
        box.Section = "Hardware";
        box.IniKey = "Columns";
        box.OnIniReadData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("read " + s + (c == &ini ? " ini" : " nil"));
        };
        box.OnIniWriteData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("write " + s + (c == &ini ? " ini" : " nil"));
        };
        box.Loaded();
        EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,230,70,200"));
        box.SetColumnWidths(QStringLiteral("11,22"));
    }
    EXPECT_EQ(ini.ReadString("Hardware", "Columns", "?"), "11,22,70,200");
    {
        TKitListBox box;
        box.IniUse = TKitIniUse::ioUseLink;
        box.IniLink = &ini;
        box.Section = "Hardware";
        box.IniKey = "Columns";
        box.SetHeaderSections({});
    }
    EXPECT_EQ(ini.ReadString("Hardware", "Columns", "gone"), "gone");  // no sections: key deleted
    {
        // ioNone (and a link without ioUseLink): only the events, with no INI control.
        TKitListBox box;
        box.IniLink = &ini;
        box.OnIniReadData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("read " + s + (c == &ini ? " ini" : " nil"));
        };
        box.OnIniWriteData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("write " + s + (c == &ini ? " ini" : " nil"));
        };
        box.Loaded();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"read Hardware ini", "write Hardware ini", "read Common nil",
                                                "write Common nil"}));
    EXPECT_EQ(ini.ReadString("Common", "ListBoxData", "none"), "none");
}

TEST(KitListBox, SectionResizeEventsAndIntegerProperties) {
    TKitListBox box;
    box.resize(300, 200);
    box.SetColumnWidths(QStringLiteral("40,50"));
    std::vector<std::pair<int, int>> sized;
    int resizes = 0;
    box.OnHeaderSized = [&](TKitListBox&, int section, int width) {
        sized.emplace_back(section, width);
        EXPECT_EQ(resizes, int(sized.size()) - 1);  // OnHeaderSized first
    };
    box.OnHeaderSectionResize = [&](TKitListBox&) { ++resizes; };
    box.Header()->resizeSection(1, 75);
    EXPECT_EQ(sized, (std::vector<std::pair<int, int>>{{1, 75}}));
    EXPECT_EQ(resizes, 1);

    box.SetMultiSelect(true);
    box.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    box.SetSelected(0, true);
    box.SetSelected(2, true);
    EXPECT_EQ(box.GetIntProp(3), 2);
    box.SetIntProp(0, 22);
    box.SetIntProp(4, 18);
    EXPECT_EQ(box.GetIntProp(0), 22);
    EXPECT_EQ(box.GetIntProp(4), 18);
    EXPECT_EQ(box.GetIntProp(5), 2);
    box.SetIntProp(1, 1);
    EXPECT_EQ(box.GetIntProp(1), 1);
    EXPECT_EQ(box.GetIntProp(9), 0);
}

}  // namespace
}  // namespace nemrix
