// The header list box: cells of a row under the header sections, the grid lines, the column widths
// as text, the selection modes and the row colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "uikit/KitColors.h"
#include "uikit/ui/KitListBox.h"
#include "core/stream/IniFile.h"
#include "uikit/KitIniCtrl.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {
namespace {

using Sections = std::vector<TKitListBox::THeaderSection>;

// Sections without a title, aligned left, in the order of the widths given, for the tests where
// the widths alone matter.
Sections Widths(std::initializer_list<int> widths) {
    Sections sections;
    for (int width : widths) sections.push_back({QString(), width, Qt::AlignLeft});
    return sections;
}

TEST(KitListBox, CellsOfARowAndTheirPlacesUnderTheSections) {
    // A row's text and the cells it must split into. The row is also printed when a check fails.
    struct Case {
        const char* row;
        QStringList cells;
    };
    // An empty cell counts between two separators and before a leading one, but a trailing
    // separator adds none: "a;b;" gives two cells, not three. A row without a separator is a
    // single cell.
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
    // The sections start at 0, 90 and 320. The second cell runs from 90 + 1 = 91 to 90 + 230 - 1 =
    // 319 exclusive, so its last pixel is 318. QRect built from two points takes both corners as
    // inside, hence 318, and 25 as the bottom of a 16 pixel row that starts at 10.
    std::vector<QRect> rects = TKitListBox::CellRects(Widths({90, 230, 70}), row, 1000);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRect(QPoint(1, 10), QPoint(88, 25)));
    EXPECT_EQ(rects[1], QRect(QPoint(91, 10), QPoint(318, 25)));
    EXPECT_EQ(rects[2], QRect(QPoint(321, 10), QPoint(388, 25)));
    // At a client width of 300 the second cell is cut at 299 exclusive, so 298 is its last pixel.
    // The third would start at 321, beyond that limit. It still has its entry in the result, but
    // with no positive width, so a caller has to expect such rectangles.
    rects = TKitListBox::CellRects(Widths({90, 230, 70}), row, 300);
    EXPECT_EQ(rects[1], QRect(QPoint(91, 10), QPoint(298, 25)));
    EXPECT_LE(rects[2].width(), 0);

    // Vertical grid lines at x - 1 of every running sum, none within one pixel of the client width.
    const Sections four = Widths({90, 230, 70, 200});
    // The running sums are 90, 320, 390 and 590. At 565 the last sum is 25 pixels past the client
    // width and its line at 589 stays in the list, although it is out of view. At 591 and at 589
    // the sum is one pixel away from the client width, and the line is dropped.
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 565), (std::vector<int>{89, 319, 389, 589}));
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 591), (std::vector<int>{89, 319, 389}));
    EXPECT_EQ(TKitListBox::VerticalLinePositions(four, 0, 589), (std::vector<int>{89, 319, 389}));
}

TEST(KitListBox, ColumnWidthsAsTextAddMissingSections) {
    TKitListBox box;
    // A new box already has one section. The four widths therefore size that one, which keeps its
    // empty title, and append three more, titled by their position counted from 1.
    ASSERT_EQ(box.HeaderSections().size(), 1u);
    box.SetColumnWidths(QStringLiteral("90,230,70,200"));
    ASSERT_EQ(box.HeaderSections().size(), 4u);
    EXPECT_EQ(box.HeaderSections()[0].Text, QString());
    EXPECT_EQ(box.HeaderSections()[1].Text, QStringLiteral("S. 2"));
    EXPECT_EQ(box.HeaderSections()[3].Text, QStringLiteral("S. 4"));
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,230,70,200"));
    // The widths are held by the box and by the header view. Both have to agree after a change
    // from either side.
    EXPECT_EQ(box.Header()->sectionSize(1), 230);
    box.SetHeaderSections({});
    EXPECT_EQ(box.GetColumnWidths(), QString());

    // A section sized in the header keeps its new width.
    box.SetColumnWidths(QStringLiteral("40,50"));
    // The change starts in the header view here, so the box has to take the width over for its
    // text to read 75.
    box.Header()->resizeSection(1, 75);
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("40,75"));
}

TEST(KitListBox, SelectionModesAndTheSelectEvent) {
    TKitListBox box;
    box.SetItems({"a;1", "b;2", "c;3"});
    int selects = 0;
    // Counts the calls of the event. The selections below are made from code, and each of the two
    // still raises it once.
    box.OnSelect = [&](TKitListBox&) { ++selects; };
    EXPECT_EQ(box.List()->selectionMode(), QAbstractItemView::SingleSelection);
    // Extended selection is on from the start but has no effect until multiple selection is on:
    // first Single, then Extended. Switching the extended flag off leaves plain MultiSelection.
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
    // A row beyond the end reads as not selected and raises no error. The list has three rows
    // here.
    EXPECT_FALSE(box.Selected(7));
    EXPECT_EQ(selects, 2);
    // Clearing removes the selection together with the rows, so no count of selected rows is left
    // behind.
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
    // With rows 16 pixels high, y = 8, 24 and 40 fall in the middle of rows 0, 1 and 2. The pixel
    // checks depend on this height.
    box.SetItemHeight(16);
    box.SetColor(clWhite);
    box.SetAlternateColors(true);
    // A TColor holds blue in the high byte and red in the low one, the reverse of a QRgb. So
    // 0x0000FF is red here and 0xFF0000 is blue, while QColor in the checks takes red, green,
    // blue.
    box.SetAltLineColor(0x00FF00);     // green
    box.SetSelectedColor(0x0000FF);    // red
    box.SetGridVertColor(0xFF0000);    // blue
    box.SetGridLines(TKitListBox::glVertical);
    box.SetItems({"", "", ""});
    box.show();  // the list lays its rows out

    // Rows of blanks: only their backgrounds, no grid lines.
    QCoreApplication::processEvents();
    QImage image = box.List()->viewport()->grab().toImage();
    // The column at x = 250 lies to the right of both sections, which end at 120, so neither text
    // nor a grid line can cover the row's background there.
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));
    // This is where the first section's line would run. It has to be white as long as all the rows
    // are blank.
    EXPECT_EQ(QColor(image.pixel(59, 8)), QColor(255, 255, 255));

    box.SetItems({"a;b", "c;d", "e;f"});
    // Row 2 is even and would be white without the selection, so red there can come from the
    // selected colour alone.
    box.SetSelected(2, true);
    image = box.List()->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 255, 255));  // row 0
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));     // row 1: alternate colour
    EXPECT_EQ(QColor(image.pixel(250, 40)), QColor(255, 0, 0));     // row 2: selected
    // The lines run at 59 and 119 over the whole list, below the rows too.
    for (int y : {8, 24, 90}) {
        // The lines sit one pixel before the running sums: 60 - 1 = 59 and 120 - 1 = 119. The
        // three rows end at y = 47, so y = 90 tests the empty part of the list.
        EXPECT_EQ(QColor(image.pixel(59, y)), QColor(0, 0, 255)) << y;
        EXPECT_EQ(QColor(image.pixel(119, y)), QColor(0, 0, 255)) << y;
    }
    // The list starts right below the header, at its height of 20, and moves up to 0 when the
    // header is hidden.
    EXPECT_EQ(box.List()->geometry().top(), 20);
    box.SetHeaderVisible(false);
    EXPECT_EQ(box.List()->geometry().top(), 0);
}


TEST(KitListBox, ColumnWidthsFromAFileChangeOnlyWhatTheyCanAndAreBounded) {
    TKitListBox box;
    box.SetColumnWidths(QStringLiteral("10,20,30,40"));
    // Tokens are matched to sections by position. "x" is not a number and "-5" is negative, so
    // sections 2 and 3 keep 20 and 30, while 90 and 70 around them are still applied.
    box.SetColumnWidths(QStringLiteral("90,x,-5,70"));  // raises nothing
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,20,30,70"));
    // 99999 is refused as too large and not cut down to a limit: the third section keeps its 30.
    box.SetColumnWidths(QStringLiteral("1,2,99999,4"));
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("1,2,30,4"));

    // A section a bad token adds is still added, with the header's default width.
    TKitListBox added;
    added.SetColumnWidths(QStringLiteral("5,abc"));
    ASSERT_EQ(added.HeaderSections().size(), 2u);
    EXPECT_EQ(added.HeaderSections()[1].Width, added.Header()->defaultSectionSize());

    QStringList many;
    // Each token would add a section, so a long text could make 10000 of them. The number stops at
    // kMaxSections, and integer property 5, the section count, reports the same bound.
    for (int i = 0; i < 10000; ++i) many << QStringLiteral("3");
    TKitListBox bounded;
    bounded.SetColumnWidths(many.join(QLatin1Char(',')));
    EXPECT_EQ(bounded.HeaderSections().size(), std::size_t(TKitListBox::kMaxSections));
    EXPECT_EQ(bounded.GetIntProp(5), TKitListBox::kMaxSections);
}

// Gives each test an INI control that writes to a file in a temporary directory of its own, so no
// test sees the keys of another.
class KitListBoxIni : public ::testing::Test {
protected:
    KitListBoxIni() {
        RegisterKitIniFiles();
        ini.SetTarget(TKitIniTarget::itIniFile);
        ini.SetIniPrefix(TKitPathPrefix::ppFixed);
        ini.SetIniFile(KitToBytes(dir.path()) + "/list");
    }
    // The opener is held outside the fixture and would stay in force for later tests, so it is
    // reset here.
    ~KitListBoxIni() override { SetKitIniFileOpener(nullptr); }
    // Declared before the control, so it is destroyed after it. The directory is deleted with this
    // object and has to outlast the control that uses it.
    QTemporaryDir dir;
    TKitIniCtrl ini;
};

TEST_F(KitListBoxIni, TheWidthsAreReadAtTheEndOfTheSetUpAndWrittenOnDestruction) {
    ASSERT_TRUE(ini.WriteString("Hardware", "Columns", "90,230,70,200"));
    // Declared outside the blocks because the write events come from the destructors of the boxes:
    // the handlers still append to it while a box is going away.
    std::vector<std::string> events;
    {
        // The block sets the lifetime of the box. Its end runs the destructor that stores the
        // widths, and the value is checked after it.
        TKitListBox box;
        box.IniUse = TKitIniUse::ioUseLink;
        box.IniLink = &ini;
        box.Section = "Hardware";
        box.IniKey = "Columns";
        // Notes the section passed to the event and whether the linked control came with it. The
        // order of the entries shows when reading and writing took place.
        box.OnIniReadData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("read " + s + (c == &ini ? " ini" : " nil"));
        };
        box.OnIniWriteData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("write " + s + (c == &ini ? " ini" : " nil"));
        };
        // Ends the set-up and starts the reading, so the link, the section and the key have to be
        // set before this call.
        box.Loaded();
        EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("90,230,70,200"));
        // Two tokens change the first two of four sections, and the others keep 70 and 200. That
        // is why the stored text is "11,22,70,200".
        box.SetColumnWidths(QStringLiteral("11,22"));
    }
    EXPECT_EQ(ini.ReadString("Hardware", "Columns", "?"), "11,22,70,200");
    {
        TKitListBox box;
        box.IniUse = TKitIniUse::ioUseLink;
        box.IniLink = &ini;
        box.Section = "Hardware";
        box.IniKey = "Columns";
        // This box is not told that loading has ended, so it reads nothing. It has no sections
        // when destroyed, and the key is removed instead of being stored as an empty text. The
        // default "gone" shows that.
        box.SetHeaderSections({});
    }
    EXPECT_EQ(ini.ReadString("Hardware", "Columns", "gone"), "gone");  // no sections: key deleted
    {
        // ioNone (and a link without ioUseLink): only the events, with no INI control.
        TKitListBox box;
        // The link is set but IniUse is left at its initial value. Both events still run, with a
        // null control, so a handler must be ready for null. The section is the initial "Common".
        box.IniLink = &ini;
        box.OnIniReadData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("read " + s + (c == &ini ? " ini" : " nil"));
        };
        box.OnIniWriteData = [&](TKitListBox&, TKitIniCtrl* c, const std::string& s) {
            events.push_back("write " + s + (c == &ini ? " ini" : " nil"));
        };
        box.Loaded();
    }
    // Two pairs of entries, from the first and the third box. The second box has no handlers and
    // leaves none.
    EXPECT_EQ(events, (std::vector<std::string>{"read Hardware ini", "write Hardware ini", "read Common nil",
                                                "write Common nil"}));
    // "ListBoxData" under "Common" is where a box stores its widths when no section and key are
    // set. With no control in use, nothing may have been written there.
    EXPECT_EQ(ini.ReadString("Common", "ListBoxData", "none"), "none");
}

TEST(KitListBox, SectionResizeEventsAndIntegerProperties) {
    TKitListBox box;
    box.resize(300, 200);
    // Set before the handlers are attached, so the events counted below come from the one resize
    // in the header.
    box.SetColumnWidths(QStringLiteral("40,50"));
    std::vector<std::pair<int, int>> sized;
    int resizes = 0;
    box.OnHeaderSized = [&](TKitListBox&, int section, int width) {
        sized.emplace_back(section, width);
        // At the first call sized has one entry and resizes is still 0, which equals 1 - 1. If the
        // other event ran first, resizes would already be 1 and the check would fail.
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
    // Property 3 gives the number of selected rows, here rows 0 and 2.
    EXPECT_EQ(box.GetIntProp(3), 2);
    box.SetIntProp(0, 22);
    box.SetIntProp(4, 18);
    EXPECT_EQ(box.GetIntProp(0), 22);
    EXPECT_EQ(box.GetIntProp(4), 18);
    // Property 5 is the number of sections: two, from the widths "40,50". An index without a
    // property, such as 9, reads 0.
    EXPECT_EQ(box.GetIntProp(5), 2);
    box.SetIntProp(1, 1);
    EXPECT_EQ(box.GetIntProp(1), 1);
    EXPECT_EQ(box.GetIntProp(9), 0);
}

// The columns where a row of the list's picture holds pixels of a colour.
std::vector<int> ColumnsOf(const QImage& image, int y, const QColor& color) {
    // The comparison is for the exact colour, so it finds text only where the font is drawn
    // without smoothing.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) == color) columns.push_back(x);
    return columns;
}

// A list with a font drawn without smoothing, so every text pixel has the text colour.
class KitListBoxPixels : public ::testing::Test {
protected:
    // Shows the box in the constructor, so that the list has laid out its rows before the first
    // picture. Tests change colours and items afterwards and take a new picture.
    KitListBoxPixels() {
        KitLoadClassicColors();
        box.resize(300, 120);
        box.SetHeaderHeight(20);
        box.SetItemHeight(16);
        box.SetColor(clWhite);
        QFont font = box.Font();
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::NoAntialias);
        box.SetFont(font);
        box.show();
    }
    QImage Picture() {
        // Handles the pending layout and paint events first, otherwise the picture could show the
        // state before the last change.
        QCoreApplication::processEvents();
        return box.List()->viewport()->grab().toImage();
    }
    // The text columns of row `row`: pixels of `color` inside the row, off its edges (where the
    // focus mark may run).
    std::vector<int> TextColumns(const QImage& image, int row, const QColor& color) {
        // A column appears once for each matching pixel in it, so the size of the result is the
        // number of text pixels and not the width of the text.
        std::vector<int> all;
        // Takes 12 of the row's 16 pixel lines, leaving out two at the top and two at the bottom.
        // The 16 has to match the item height set in the constructor.
        for (int y = row * 16 + 2; y < row * 16 + 14; ++y)
            for (int x : ColumnsOf(image, y, color))
                if (x > 0 && x < image.width() - 1) all.push_back(x);
        // The pixels were collected line by line. Sorting makes front() the leftmost text column
        // of the row and back() the rightmost.
        std::sort(all.begin(), all.end());
        return all;
    }
    TKitListBox box;
};

TEST_F(KitListBoxPixels, CellsAlignAsTheirSectionsAndRowsTakeTheirColours) {
    box.SetHeaderSections({{QString(), 100, Qt::AlignLeft}, {QString(), 100, Qt::AlignRight}});
    box.SetAlternateColors(true);
    box.SetAltLineColor(0x00FF00);   // green
    box.SetAltFontColor(0x0000FF);   // red
    box.SetItems({"ii;ii", "ii;ii"});
    QImage image = Picture();

    // Row 0 in the window text colour (black): the left cell starts at its left edge, the right
    // cell ends at its right edge.
    std::vector<int> black = TextColumns(image, 0, QColor(0, 0, 0));
    // Stops the test here if no text was found, because front() and back() must not be called on
    // an empty vector.
    ASSERT_FALSE(black.empty());
    EXPECT_LE(black.front(), 6);
    // The right section ends at 200 and its cell at 198, the last pixel inside. Text aligned right
    // has to end between 190 and there; aligned left it would start just after 100.
    EXPECT_GE(black.back(), 190);
    EXPECT_LE(black.back(), 198);
    EXPECT_TRUE(std::none_of(black.begin(), black.end(), [](int x) { return x > 30 && x < 170; }));
    // Row 1 (odd): the alternate background and font colours, nothing in black.
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));
    EXPECT_FALSE(TextColumns(image, 1, QColor(255, 0, 0)).empty());
    EXPECT_TRUE(TextColumns(image, 1, QColor(0, 0, 0)).empty());

    // OnGetLineSettings sees each row's colours and may change them.
    std::vector<int> rows;
    // The font and both colours come by reference, so what the handler assigns is what the row is
    // painted with. Row 0 is changed and row 1 left alone, to show that a change does not carry
    // over to the next row.
    box.OnGetLineSettings = [&](TKitListBox&, int row, QFont&, TColor& fontColor, TColor& background,
                                TOwnerDrawState state) {
        rows.push_back(row);
        EXPECT_EQ(state & odSelected, 0u);
        if (row == 0) {
            EXPECT_EQ(background, TColor(clWhite));
            background = 0xFF0000;   // blue
            fontColor = 0x00FFFF;    // yellow
        }
    };
    image = Picture();
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(0, 0, 255));
    EXPECT_FALSE(TextColumns(image, 0, QColor(255, 255, 0)).empty());
    EXPECT_EQ(QColor(image.pixel(250, 24)), QColor(0, 255, 0));
    // Looks for row 1 anywhere in the list, as a row may be painted more than once.
    EXPECT_NE(std::find(rows.begin(), rows.end(), 1), rows.end());

    // A disabled list draws its text in the inactive caption colour.
    box.OnGetLineSettings = nullptr;
    // Property 0 enables the whole control, list and header together. The line settings event is
    // detached before, as it would still colour row 0 yellow.
    box.SetBoolProp(0, false);
    EXPECT_FALSE(box.List()->isEnabled());
    EXPECT_FALSE(box.Header()->isEnabled());
    image = Picture();
    EXPECT_FALSE(TextColumns(image, 0, KitColor(clInactiveCaption)).empty());
    EXPECT_TRUE(TextColumns(image, 0, QColor(0, 0, 0)).empty());
}

TEST_F(KitListBoxPixels, OwnerDrawingHorizontalLinesAndTheSelectedStyle) {
    box.SetHeaderSections({{QString(), 100, Qt::AlignLeft}});
    box.SetItems({"a", "b", "c"});
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    // Fills the whole row in magenta, a colour used nowhere else here, so a single pixel tells who
    // painted the row.
    box.OnDrawItem = [&](TKitListBox&, QPainter& canvas, int row, const QRect& rect, TOwnerDrawState state) {
        drawn.emplace_back(row, state);
        canvas.fillRect(rect, QColor(255, 0, 255));
    };
    // lbStandard: the event stays unused.
    QImage image = Picture();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 255, 255));

    box.SetSelected(1, true);
    box.SetStyle(TKitListBox::lbOwnerDrawFixed);
    image = Picture();
    EXPECT_EQ(QColor(image.pixel(250, 8)), QColor(255, 0, 255));
    // At least one call for each of the three rows. More are allowed, since a row may be painted
    // again, but each call has to report row 1, and no other row, as selected.
    ASSERT_GE(drawn.size(), 3u);
    for (const auto& [row, state] : drawn) EXPECT_EQ((state & odSelected) != 0, row == 1) << row;

    // Back to the list's own drawing: OnPrepareDrawItem runs over the filled background.
    box.SetStyle(TKitListBox::lbStandard);
    int prepared = 0;
    box.OnPrepareDrawItem = [&](TKitListBox&, QPainter& canvas, int, const QRect& rect, TOwnerDrawState) {
        ++prepared;
        // Moves the right edge by 10 - width, which leaves a strip 10 pixels wide. The pixel at x
        // = 5 shows the strip, and the one at x = 250 still shows the list's own background.
        canvas.fillRect(rect.adjusted(0, 0, -rect.width() + 10, 0), QColor(0, 255, 255));
    };
    box.SetGridLines(TKitListBox::glHorizontal);
    box.SetGridHorzColor(0xFF0000);  // blue
    image = Picture();
    EXPECT_GT(prepared, 0);
    EXPECT_EQ(QColor(image.pixel(5, 1)), QColor(0, 255, 255));
    // The line takes the last of the row's 16 pixel lines, y = 15, and the one above it stays
    // white.
    EXPECT_EQ(QColor(image.pixel(250, 15)), QColor(0, 0, 255));   // bottom pixel row of row 0
    EXPECT_EQ(QColor(image.pixel(250, 14)), QColor(255, 255, 255));
    // y = 63 is 3 * 16 + 15, where a fourth row would have its line. Unlike the vertical lines,
    // the horizontal ones stop with the rows.
    EXPECT_NE(QColor(image.pixel(250, 63)), QColor(0, 0, 255));  // below the rows: no line

    // The selected row's text in bold is wider than in the plain style.
    box.OnPrepareDrawItem = nullptr;
    box.SetItems({"WWW", "WWW"});
    box.SetSelected(0, true);
    const QColor selectedText = KitColor(clHighlightText);
    // Text in the highlight colour is found only in a selected row, so both measurements are of
    // the selected one. They compare numbers of text pixels, which grow with bold strokes.
    const std::vector<int> plain = TextColumns(Picture(), 0, selectedText);
    box.SetSelectedFontStyle(fsBold);
    const std::vector<int> bold = TextColumns(Picture(), 0, selectedText);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(bold.empty());
    EXPECT_GT(bold.size(), plain.size());
}

TEST(KitListBox, VirtualWidthScrollsHeaderAndListSideways) {
    TKitListBox box;
    box.resize(300, 200);
    box.show();
    QCoreApplication::processEvents();
    // Measured and not assumed to be 300, as a frame or a scroll bar may take part of the box's
    // width.
    const int client = box.ClientWidth();
    EXPECT_EQ(box.Header()->width(), client);
    EXPECT_EQ(box.List()->width(), client);

    // Wider than the 300 pixel box, so a horizontal scroll bar is needed. Header and list both
    // take the full 600 and move together, which keeps the cells under their sections.
    box.SetVirtualWidth(600);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.ScrollRange().width(), 600);
    EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.Header()->width(), 600);
    EXPECT_EQ(box.List()->width(), 600);
    // The list fills the height below the header, above the horizontal bar.
    EXPECT_EQ(box.List()->geometry().bottom(), box.viewport()->height() - 1);
    box.SetVirtualWidth(-5);  // ignored
    EXPECT_EQ(box.VirtualWidth(), 600);
    box.SetHeaderVisible(false);
    EXPECT_EQ(box.List()->geometry().top(), 0);
    EXPECT_EQ(box.List()->width(), 600);
    box.SetHeaderVisible(true);

    // Zero switches the virtual width off: no scroll range is left, and header and list go back to
    // the client width.
    box.SetVirtualWidth(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.ScrollRange().width(), 0);
    EXPECT_EQ(box.Header()->width(), box.ClientWidth());
    EXPECT_EQ(box.List()->width(), box.ClientWidth());

    // Automatic: the sum of the sections when it exceeds the client width, else 0; it follows
    // sizing of a section.
    box.SetColumnWidths(QStringLiteral("90,230,70,200"));
    // The sections add up to 90 + 230 + 70 + 200 = 590, more than the client width, so that
    // becomes the virtual width.
    box.SetVirtualAutoWidth(true);
    EXPECT_EQ(box.VirtualWidth(), 590);
    EXPECT_EQ(box.Header()->width(), 590);
    // While the automatic width is on, a width set by hand is replaced by the sum at once.
    box.SetVirtualWidth(1000);  // recomputed
    EXPECT_EQ(box.VirtualWidth(), 590);
    // The last section shrinks from 200 to 100, and the sum from 590 to 490.
    box.Header()->resizeSection(3, 100);
    EXPECT_EQ(box.VirtualWidth(), 490);
    // 4 * 50 = 200 fits into the client width, so the virtual width falls to 0 and the header
    // fills the client area again.
    box.SetColumnWidths(QStringLiteral("50,50,50,50"));
    EXPECT_EQ(box.VirtualWidth(), 0);
    EXPECT_EQ(box.Header()->width(), box.ClientWidth());
    EXPECT_TRUE(box.GetBoolProp(16));
}

// Drags the edge between the first two sections 30 pixels to the right.
void DragFirstEdge(TKitListBox& box) {
    // A QHeaderView gets its mouse events through its viewport, so they are sent there and not to
    // the header itself.
    QWidget* target = box.Header()->viewport();
    // The first section starts at x = 0 in an unscrolled header, so its size is also the position
    // of its right edge.
    const int edge = box.Header()->sectionSize(0);
    auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at(x, 5);
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own, but the left one has to stay in the set of held buttons,
    // or the move would not count as a drag.
    send(QEvent::MouseMove, edge + 15, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 30, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + 30, Qt::LeftButton, Qt::NoButton);
}

TEST(KitListBox, SectionEdgesFollowTheMouseOnlyWhenResizingIsAllowed) {
    TKitListBox box;
    box.resize(300, 200);
    box.SetColumnWidths(QStringLiteral("60,50"));
    box.show();
    QCoreApplication::processEvents();
    std::vector<std::pair<int, int>> sized;
    box.OnHeaderSized = [&](TKitListBox&, int section, int width) { sized.emplace_back(section, width); };

    box.SetAllowResize(false);
    EXPECT_FALSE(box.GetBoolProp(5));
    // The same drag as below, to show that the setting and not the way of dragging makes the
    // difference: no width changes and no event comes.
    DragFirstEdge(box);
    EXPECT_EQ(box.GetColumnWidths(), QStringLiteral("60,50"));
    EXPECT_TRUE(sized.empty());

    box.SetBoolProp(5, true);
    DragFirstEdge(box);
    EXPECT_EQ(box.HeaderSections()[0].Width, 90);
    ASSERT_FALSE(sized.empty());
    // The drag moves in two steps and may report a width at each, so the last report is the one
    // compared: 60 + 30 = 90.
    EXPECT_EQ(sized.back(), std::make_pair(0, 90));

    // Hot tracking: the section under the mouse, none after the mouse left.
    QWidget* target = box.Header()->viewport();
    // A move with no button held, which is hovering and not dragging.
    auto move = [&](int x) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 5), target->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    move(120);
    EXPECT_EQ(box.Header()->HotSection(), -1);  // off
    box.SetHeaderHotTrack(true);
    // After the drag the first section covers 0 to 89 and the second 90 to 139, so x = 120 is in
    // section 1.
    move(120);
    EXPECT_EQ(box.Header()->HotSection(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box.Header(), &leave);
    EXPECT_EQ(box.Header()->HotSection(), -1);
}

TEST(KitListBox, PropertiesByIndexReachTheirControls) {
    TKitListBox box;
    struct BoolCase {
        // A property's index and its named getter. Setting by index and reading by name shows that
        // the index leads to the right property.
        int index;
        std::function<bool(const TKitListBox&)> named;
    };
    for (const BoolCase& c : std::vector<BoolCase>{
             {1, [](const TKitListBox& b) { return b.ExtendedSelect(); }},
             {2, [](const TKitListBox& b) { return b.HeaderVisible(); }},
             {3, [](const TKitListBox& b) { return b.MultiSelect(); }},
             {4, [](const TKitListBox& b) { return b.List()->Sorted(); }},
             {5, [](const TKitListBox& b) { return b.AllowResize(); }},
             {6, [](const TKitListBox& b) { return b.ShowHint(); }},
             {7, [](const TKitListBox& b) { return b.ParentShowHint(); }},
             {8, [](const TKitListBox& b) { return b.List()->focusPolicy() == Qt::StrongFocus; }},
             {9, [](const TKitListBox& b) { return b.List()->ItemAutoHeight(); }},
             {12, [](const TKitListBox& b) { return b.Header()->HotTrack(); }},
             {13, [](const TKitListBox& b) { return b.Header()->Flat(); }},
             {14, [](const TKitListBox& b) { return b.AlternateColors(); }},
             {15, [](const TKitListBox& b) { return b.List()->BeveledFocus(); }},
             {16, [](const TKitListBox& b) { return b.VirtualAutoWidth(); }}}) {
        // Ends where it began, so that both changes, on to off and off to on, are seen whatever
        // the initial value is. The properties stay on after the loop, and the steps below start
        // from that.
        for (bool value : {true, false, true}) {
            box.SetBoolProp(c.index, value);
            EXPECT_EQ(box.GetBoolProp(c.index), value) << c.index;
            EXPECT_EQ(c.named(box), value) << c.index;
        }
    }
    box.SetBoolProp(21, true);
    EXPECT_FALSE(box.GetBoolProp(21));  // AutoScroll reads False

    // Colours 0 to 8, each to its own property.
    const std::vector<std::function<TColor(const TKitListBox&)>> colours = {
        [](const TKitListBox& b) { return b.List()->Color(); },
        [](const TKitListBox& b) { return b.SelectedColor(); },
        [](const TKitListBox& b) { return b.GridHorzColor(); },
        [](const TKitListBox& b) { return b.GridVertColor(); },
        [](const TKitListBox& b) { return b.SelectedFontColor(); },
        [](const TKitListBox& b) { return b.AltLineColor(); },
        [](const TKitListBox& b) { return b.AltFontColor(); },
        [](const TKitListBox& b) { return b.List()->BevelFocusShadowColor(); },
        [](const TKitListBox& b) { return b.List()->BevelFocusLightColor(); }};
    // Sets all nine before reading any, each to a different value. Two indices that led to the
    // same property would overwrite each other and fail in the second loop.
    for (int i = 0; i < static_cast<int>(colours.size()); ++i) box.SetColorProp(i, TColor(0x102030 + i));
    for (int i = 0; i < static_cast<int>(colours.size()); ++i) {
        EXPECT_EQ(box.GetColorProp(i), TColor(0x102030 + i)) << i;
        EXPECT_EQ(colours[static_cast<std::size_t>(i)](box), TColor(0x102030 + i)) << i;
    }

    EXPECT_EQ(box.GetCursorProp(0), crDefault);
    EXPECT_EQ(box.GetCursorProp(1), crDrag);
    box.SetCursorProp(0, crHandPoint);
    EXPECT_EQ(box.List()->cursor().shape(), Qt::PointingHandCursor);
    box.SetCursorProp(1, crNoDrop);
    EXPECT_EQ(box.GetCursorProp(1), crNoDrop);

    QFont header = box.GetFontProp(0);
    header.setPixelSize(21);
    box.SetFontProp(0, header);
    // Different sizes, 21 for the header and 15 for the list, so that fonts reaching the wrong
    // control would be noticed.
    EXPECT_EQ(box.Header()->font().pixelSize(), 21);
    QFont list = box.GetFontProp(1);
    list.setPixelSize(15);
    box.SetFontProp(1, list);
    EXPECT_EQ(box.List()->font().pixelSize(), 15);

    box.SetPenStyleProp(0, Qt::DotLine);
    box.SetPenStyleProp(1, Qt::DashLine);
    EXPECT_EQ(box.GridHorzStyle(), Qt::DotLine);
    EXPECT_EQ(box.GetPenStyleProp(1), Qt::DashLine);

    // Hints go to list and header while ShowHint is on.
    box.SetHint(QStringLiteral("Geräte"));
    // Turning the box's own hint on ends the following of the parent's setting. Following the
    // parent again, further down, takes the tooltip away, as no hint is shown there.
    box.SetShowHint(true);
    EXPECT_FALSE(box.ParentShowHint());
    EXPECT_EQ(box.List()->toolTip(), QStringLiteral("Geräte"));
    EXPECT_EQ(box.Header()->toolTip(), QStringLiteral("Geräte"));
    box.SetParentShowHint(true);
    EXPECT_TRUE(box.List()->toolTip().isEmpty());

    // Sorted rows, the style's list modes, transparency passed on.
    box.SetSorted(true);
    // Emptied first, then filled in the wrong order, so the order read back can come from the
    // sorting alone.
    box.SetItems({});
    box.AddItem(QStringLiteral("b;2"));
    box.AddItem(QStringLiteral("a;1"));
    EXPECT_EQ(box.Items(), (QStringList{"a;1", "b;2"}));
    // This style needs both list modes. They are checked again under lbOwnerDrawFixed, as changing
    // the style also has to switch them off.
    box.SetStyle(TKitListBox::lbVirtualOwnerDraw);
    EXPECT_TRUE(box.List()->VirtualMode());
    EXPECT_TRUE(box.List()->MeasureItemEvent());
    box.SetStyle(TKitListBox::lbOwnerDrawFixed);
    EXPECT_FALSE(box.List()->VirtualMode());
    EXPECT_FALSE(box.List()->MeasureItemEvent());
    box.SetTransparent(true);
    EXPECT_TRUE(box.List()->Transparent());
    box.SetTransparent(false);
    EXPECT_FALSE(box.List()->Transparent());
}

TEST_F(KitListBoxIni, AnIniControlOnTheWindowBecomesTheLink) {
    ASSERT_TRUE(ini.WriteString("Common", "ListBoxData", "33,44"));
    QWidget form;
    auto* box = new TKitListBox(&form);
    box->IniUse = TKitIniUse::ioUseLink;
    // Created after the box and on the same window. The box picks it up while events are
    // processed, so the link is not checked before processEvents has run.
    auto* placed = new TKitIniCtrl(&form);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->IniLink.data(), placed);
    delete placed;
    EXPECT_EQ(box->IniLink.data(), nullptr);  // a destroyed link is cleared

    // One already on the window is linked at the end of the set-up; without ioUseLink none is.
    auto* early = new TKitIniCtrl(&form);
    early->SetTarget(TKitIniTarget::itIniFile);
    early->SetIniPrefix(TKitPathPrefix::ppFixed);
    early->SetIniFile(KitToBytes(dir.path()) + "/list");
    auto* other = new TKitListBox(&form);
    // Gives this box the same chance to find the control. With IniUse left at its initial value it
    // has to stay without a link.
    QCoreApplication::processEvents();
    EXPECT_EQ(other->IniLink.data(), nullptr);
    auto* linked = new TKitListBox(&form);
    linked->IniUse = TKitIniUse::ioUseLink;
    // Here Loaded looks for the control itself, with no events processed in between, and then
    // reads through it. The widths come from the default section and key written at the start, as
    // both controls use the same file.
    linked->Loaded();
    EXPECT_EQ(linked->IniLink.data(), early);
    EXPECT_EQ(linked->GetColumnWidths(), QStringLiteral("33,44"));
}

}  // namespace
}  // namespace nemrix
