/*
 * These tests drive five small helper windows and objects: the hint box, the configuration tree
 * dialog, the parts list, the info box and the close timer. Most build the object under test on
 * the stack, act on it by calling its handlers or sending it clicks and events, and read the
 * result back from its widgets. No dialog is run modally, so no test waits for a user. The outside
 * world is replaced or kept local: a fake board feeds the tree, a fake opener records links, and
 * files go to temporary folders.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTreeWidget>
#include <map>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "core/stream/ConfigTree.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/CloseTimer.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/Hintbox.h"
#include "core/ui/info_dlg.h"
#include "platform/ShellOpen.h"
#include "uikit/ui/KitSimpleLabel.h"

using namespace nemrix;

namespace {

// Sets the language for one test and restores German afterwards.
QByteArray ReadAll(const QString& path) {
    // A file that cannot be opened gives an empty array, the same as an empty file, so a caller
    // comparing with expected bytes fails either way without a separate check.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ------------------------------------------------------------------------------------ hint box

TEST(HintBox, LinesSplitAtCarriageReturns) {
    // The rule behind the cases: a carriage return ends a line and does not start another, so
    // "a\r\r" gives "a" and one empty line, not two. Text without any return, even empty text,
    // still gives one line. A line feed right after the return leaves no trace in the next line.
    struct Case {
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r", {"a"}},
        {"a\r\rb", {"a", "", "b"}},
        {"", {""}},
        {"\r", {""}},
        {"a\r\r", {"a", ""}},
        {"x\r\ny", {"x", "y"}},
    };
    for (const Case& c : cases) {
        THintBox box;
        box.SetHintText(c.text);
        EXPECT_EQ(box.Lines(), c.lines) << c.text;
    }
}

// The result of SetHintText tells whether the box was laid out anew: true for a new text, false
// when the text is the one already held.
TEST(HintBox, SizedToItsLinesAndNotRedoneForTheSameText) {
    THintBox box;
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.isEnabled());
    ASSERT_TRUE(box.SetHintText("AND1\rQ = 5"));
    // The expected size is measured with the same font request as the box. If Arial is not
    // installed, both sides get the same substitute and the comparison still holds. The wider of
    // the two lines sets the width.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    QFontMetrics fm(f);
    const int w = std::max(fm.horizontalAdvance(QStringLiteral("AND1")), fm.horizontalAdvance(QStringLiteral("Q = 5")));
    EXPECT_EQ(box.size(), QSize(w + 7, 2 * fm.height() + 5));
    // A size that no text could give serves as a marker: a second layout would bring the box back
    // to its text's width plus 7 and show up in the last check.
    box.resize(1, 1);
    EXPECT_FALSE(box.SetHintText("AND1\rQ = 5"));
    EXPECT_EQ(box.size(), QSize(1, 1));  // the same text: no new size
}

// The box's bottom edge lies 5 above the mouse: 200 - 20 - 5 = 175. At x = 380 a box 50 wide would
// reach 430 in a window of 400, so it is moved left until its right edge is 10 short of the
// window: 400 - 10 - 50 = 340.
TEST(HintBox, PlacedAboveTheMouseInsideTheWindow) {
    EXPECT_EQ(THintBox::PlaceAbove({100, 200}, {50, 20}, 400), QPoint(100, 175));
    EXPECT_EQ(THintBox::PlaceAbove({380, 200}, {50, 20}, 400), QPoint(340, 175));
    QWidget window;
    window.resize(300, 300);
    auto* box = new THintBox(&window);
    window.show();
    // The same sum through a real parent: the window is 300 wide, so the right edge ends at 290,
    // and the bottom at 100 - 5 = 95. QRect's right() and bottom() name the last pixel inside,
    // hence the + 1.
    box->ShowAt("hint", {290, 100});
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->geometry().right() + 1, 290);
    EXPECT_EQ(box->geometry().bottom() + 1, 95);
    // An empty text hides the box instead of showing an empty frame.
    box->ShowAt("", {10, 10});
    EXPECT_FALSE(box->isVisible());
}

TEST(HintBox, PaintsFrameShadowAndText) {
    THintBox box;
    box.SetHintText("Hint");
    QImage img(box.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    box.render(&img);
    const int w = img.width(), h = img.height();
    EXPECT_EQ(img.pixel(0, 0), QColor(0x80, 0x80, 0x80).rgb());
    EXPECT_EQ(img.pixel(w - 1, h - 1), QColor(Qt::black).rgb());  // shadow
    EXPECT_EQ(img.pixel(w - 1, 5), QColor(Qt::black).rgb());
    bool dark = false;
    // The scan leaves out the outer pixels, where the grey frame and black shadow would count as
    // dark and let the check pass with no text painted. Only some dark pixel is asked for, since
    // the exact glyphs depend on the installed font.
    for (int y = 2; y < h - 2; ++y)
        for (int x = 3; x < w - 3; ++x) dark = dark || qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);  // the text
}

// ---------------------------------------------------------------------- configuration tree

namespace {

// Stands for a circuit object: the tree's callbacks read `adjustable` and count in `edits` through
// a pointer, so a test can change or read either after the tree is filled.
struct FakeObject {
    bool adjustable = false;
    int edits = 0;
};

// The callbacks put into the nodes point at this board's own members, so the board must outlive
// the dialog filled from it. The tests declare the board first, which makes it the last destroyed.
class FakeBoard : public TConfigTreeSource {
public:
    void BuildConfigTree(TConfigTree& tree) override {
        ++builds;
        auto add = [](TConfigNode* parent, const std::string& text, FakeObject* obj) {
            TConfigNode* n = parent->Add(text);
            n->RuntimeAdjustable = [obj] { return obj->adjustable; };
            n->EditProperties = [obj] { ++obj->edits; };
            return n;
        };
        // Nodes are added out of order on purpose, so that the order seen in the window proves the
        // sorting.
        add(&tree.Root, "Schalter (S1)", &s1);
        TConfigNode* macro = tree.Root.Add("Regler (MAK1)");
        add(macro, "PID (PID1)", &pid);
        tree.Root.Add("Leer (MAK2)");
        tree.Root.Remove(tree.Root.Children.back().get());  // a macro node without children goes
        add(&tree.Root, "and (AND1)", &and1);
        // The long name hangs one level down, under the macro node, where the indentation takes
        // further width from it. It shares `pid` with the node above it.
        if (!longName.empty()) add(macro, longName, &pid);
        tree.Root.SortChildren();
    }
    bool Running() const override { return running; }

    FakeObject s1, pid, and1;
    bool running = false;
    int builds = 0;
    std::string longName;
};

QStringList TopTexts(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

}  // namespace

TEST(ConfigTree, FilledFromTheBoardSortedAndExpanded) {
    FakeBoard board;
    TObjektliste dlg;
    dlg.SetBoard(&board);
    // The order disregards case: by plain character codes the small "and" would come after both
    // "Regler" and "Schalter".
    EXPECT_EQ(TopTexts(dlg.VTree()), (QStringList{"and (AND1)", "Regler (MAK1)", "Schalter (S1)"}));
    QTreeWidgetItem* macro = dlg.VTree()->topLevelItem(1);
    ASSERT_EQ(macro->childCount(), 1);
    EXPECT_EQ(macro->child(0)->text(0), QStringLiteral("PID (PID1)"));
    EXPECT_TRUE(macro->isExpanded());
    dlg.SetBoard(&board);  // filled anew, not twice
    EXPECT_EQ(dlg.VTree()->topLevelItemCount(), 3);
}

TEST(ConfigTree, AdjustableItemsBoldGreenOnlyWhileStopped) {
    FakeBoard board;
    board.s1.adjustable = true;
    TObjektliste dlg;
    dlg.SetBoard(&board);
    QTreeWidgetItem* s1 = dlg.VTree()->topLevelItem(2);
    QTreeWidgetItem* and1 = dlg.VTree()->topLevelItem(0);
    EXPECT_TRUE(s1->data(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(s1->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0x80, 0));
    EXPECT_FALSE(and1->data(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(and1->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // Nothing is refilled after this change. The items must ask the board each time their font or
    // colour is read, or they would stay bold and green.
    board.running = true;
    EXPECT_FALSE(s1->data(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(s1->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // A node without an object is plain.
    EXPECT_FALSE(dlg.VTree()->topLevelItem(1)->data(0, Qt::FontRole).value<QFont>().bold());
}

// A name longer than the window is wide is shown whole: the column fits it and the tree scrolls
// sideways to its end. Short names need no scrolling.
TEST(ConfigTree, ALongNameIsShownWholeAndScrolls) {
    // Both cases run through the same checks, so the scroll bar is proved to appear for the long
    // name and to stay away for the short ones.
    for (const bool longName : {false, true}) {
        SCOPED_TRACE(longName ? "a long name" : "short names");
        FakeBoard board;
        board.s1.adjustable = true;
        if (longName) board.longName = "Temperaturregelung des zweiten Heizkreises im Obergeschoss (PID2)";
        TObjektliste dlg;
        dlg.SetBoard(&board);
        dlg.show();
        // The pending layout events must be handled first; before that the item rectangles and the
        // scroll range need not match the shown window.
        QCoreApplication::processEvents();
        QTreeWidget* tree = dlg.VTree();
        std::vector<QTreeWidgetItem*> items;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            items.push_back(tree->topLevelItem(i));
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) items.push_back(tree->topLevelItem(i)->child(j));
        }
        // Each text is measured in its item's own font: the adjustable switch is bold and so wider
        // than the same text in the plain font.
        for (QTreeWidgetItem* item : items) {
            const QFont font = item->data(0, Qt::FontRole).value<QFont>();
            const int textWidth = QFontMetrics(font).horizontalAdvance(item->text(0));
            EXPECT_GE(tree->visualItemRect(item).width(), textWidth) << item->text(0).toStdString();
        }
        EXPECT_EQ(tree->horizontalScrollBar()->maximum() > 0, longName);
        dlg.hide();
    }
}

TEST(ConfigTree, DoubleClickOpensTheObjectsDialog) {
    FakeBoard board;
    TObjektliste dlg;
    dlg.SetBoard(&board);
    // The handler works on the current item, so choosing the item first takes the place of the
    // mouse. The child is the PID, the one node whose edit may be counted here.
    dlg.VTree()->setCurrentItem(dlg.VTree()->topLevelItem(1)->child(0));
    dlg.VTreeDblClick();
    EXPECT_EQ(board.pid.edits, 1);
    dlg.VTree()->setCurrentItem(dlg.VTree()->topLevelItem(1));  // the macro node: nothing
    dlg.VTreeDblClick();
    // The sum over all objects stays at 1, which shows that the macro node neither opened a dialog
    // of its own nor passed the double-click on to a child.
    EXPECT_EQ(board.pid.edits + board.s1.edits + board.and1.edits, 1);
}

TEST(ConfigTree, TextsByLanguage) {
    struct Case {
        int lang;
        const char *caption, *button;
    };
    const Case cases[] = {{0, "Konfiguration", "&Schliessen"}, {1, "Configuration", "&Close"},
                          {2, "Configuration", "&Fermer"}};
    for (const Case& c : cases) {
        // The language has to be set before the dialog is made, and `lang` is declared first so
        // that it also lasts beyond it.
        test::ScopedLanguage lang(c.lang);
        TObjektliste dlg;
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dlg.Button1()->text(), QString::fromUtf8(c.button));
    }
    // The second argument tells the two uses apart: false gives the title bar a context help
    // button, true leaves it out.
    TObjektliste editor(nullptr, false), runtime(nullptr, true);
    EXPECT_TRUE(editor.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(runtime.windowFlags() & Qt::WindowContextHelpButtonHint);
}

// ---------------------------------------------------------------------------- parts list

TEST(PartsList, StartsWithTitleAndTwoEmptyLines) {
    TSList list;
    // The lines are held as single-byte Windows text, with 0xFC for the ü, while the window title
    // is Unicode. The literal is split because the "c" after \xFC is itself a hex digit and would
    // be read into the escape.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"St\xFC" "ckliste", "", ""}));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Stückliste"));
    EXPECT_EQ(list.size(), QSize(335, 398));
}

TEST(PartsList, TextsByLanguage) {
    test::ScopedLanguage lang(2);
    TSList list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Liste de composants"));
    EXPECT_EQ(list.CB_Makros->text(), QStringLiteral("&Macros détaillées"));
    EXPECT_EQ(list.CB_Gruppen->text(), QStringLiteral("&En-têtes groupes"));
    EXPECT_EQ(list.SB_Print->toolTip(), QStringLiteral("Imprimer"));
}

// Clicking a box only calls the handler with the list as sender; filling the list again is left to
// whoever set the handler. The click made before it was set is not made up for later, so two are
// counted, not three.
TEST(PartsList, CheckBoxesRefreshTheList) {
    TSList list;
    int refreshes = 0;
    list.CB_Makros->click();  // no handler yet: nothing happens
    list.Aktualisieren = [&](TSList* sender) {
        EXPECT_EQ(sender, &list);
        ++refreshes;
    };
    list.CB_Makros->click();
    list.CB_Gruppen->click();
    EXPECT_EQ(refreshes, 2);
}

TEST(PartsList, SavedAndLoadedAsWindowsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TSList list;
    list.ClearLines();
    list.AddLine("St\xFC" "ckliste");
    list.AddLine("");
    list.AddLine("1\tAND1\tUND-Gatter");
    ASSERT_TRUE(list.SaveToFile(path));
    // Every line ends in CR LF, the last one too, and the ü stays one byte rather than becoming
    // UTF-8.
    EXPECT_EQ(ReadAll(path), QByteArray("St\xFC" "ckliste\r\n\r\n1\tAND1\tUND-Gatter\r\n"));

    TSList other;
    ASSERT_TRUE(other.LoadFromFile(path));
    // The round trip also shows that the closing CR LF is not read back as a fourth, empty line.
    EXPECT_EQ(other.Lines(), list.Lines());
}

TEST(PartsList, FailedLoadOrSaveKeepsTheList) {
    QTemporaryDir dir;
    TSList list;
    const auto before = list.Lines();
    QString error;
    EXPECT_FALSE(list.LoadFromFile(dir.filePath(QStringLiteral("missing.txt")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.txt")));
    EXPECT_EQ(list.Lines(), before);
    // The save fails because the folders on the way do not exist; they are not created for it.
    EXPECT_FALSE(list.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/list.txt")), &error));
    EXPECT_EQ(list.Lines(), before);
}

TEST(PartsList, PrintStartsWithThreeEmptyLinesAndTabs) {
    // Every line gets a leading tab as its left margin, an empty one as well, which becomes a lone
    // tab. Only the three lines put in front stay truly empty.
    EXPECT_EQ(TSList::PrintLines({"Stückliste", "", "AND1"}),
              (QStringList{"", "", "", "\tStückliste", "\t", "\tAND1"}));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
    TSList list;
    for (int i = 0; i < 200; ++i) list.AddLine("line " + std::to_string(i));  // more than one page
    list.PrintTo(printer);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("list.pdf"))).size(), 0);
}

// The words of a PDF file with their left edges in points, as poppler's pdftotext reads them
// (empty when it cannot).
std::vector<std::pair<QString, double>> PdfWords(const QString& file) {
    // The tool writes one element for each word with its box; "-" sends it to standard output. A
    // tool that is absent, fails or takes over 30 seconds gives an empty list.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::pair<QString, double>> words;
    // The first group is the left edge and the second the text, so the pair is filled in reverse
    // order. The attributes in between are skipped.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.emplace_back(m.captured(2), m.captured(1).toDouble());
    }
    return words;
}

// On a printer of high resolution the lines lie on the page, each at the first tab stop (eight
// blanks of the print font), and a tab inside a line moves on to the next stop.
TEST(PartsList, PrintedLinesLieOnThePageAtTheTabStops) {
    // Without the tool there is nothing to measure with, so the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    TSList list;
    list.ClearLines();
    list.AddLine("Bauteile");
    list.AddLine("1\tAND1");
    ASSERT_EQ(list.PrintTo(printer), TPrintOutcome::Printed);
    EXPECT_EQ(test::PdfPages(file), 1);

    QFont font = list.Memo->font();
    // The print font is set in device pixels, a seventh of an inch: at 1200 dpi 1200 / 7 = 171
    // pixels, about 10 points. The test has to repeat this size, as the tab stops depend on it.
    font.setPixelSize(std::max(1, printer.logicalDpiX() / 7));
    // Eight blanks in printer pixels, turned into points by 72 / dpi, the unit in which the words'
    // edges are read.
    const double stop = QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char(' ')) * 8.0 * 72.0 /
                        printer.logicalDpiX();
    // The words are measured from the edge of the paper, the tab stops from the printable area, so
    // its left margin is added.
    const double left = printer.pageLayout().paintRect(QPageLayout::Point).left();
    std::map<QString, double> at;
    // A word that occurs twice keeps its first position, since emplace does not overwrite; the
    // texts printed here are all different.
    for (const auto& [text, x] : PdfWords(file)) at.emplace(text, x);
    ASSERT_TRUE(at.count(QStringLiteral("Bauteile"))) << "the page shows no line";
    ASSERT_TRUE(at.count(QStringLiteral("1")));
    ASSERT_TRUE(at.count(QStringLiteral("AND1")));
    EXPECT_NEAR(at[QStringLiteral("Bauteile")], left + stop, 1.0);
    EXPECT_NEAR(at[QStringLiteral("1")], left + stop, 1.0);
    // "1" already stands at the first stop and is narrower than one step, so the tab after it
    // leads to the second. One point of tolerance takes up rounding.
    EXPECT_NEAR(at[QStringLiteral("AND1")], left + 2 * stop, 1.0);
}

// ------------------------------------------------------------------------------ about box

TEST(InfoBox, LaidOutBelowThePicture) {
    TInfoDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(dlg.OKBtn->size(), QSize(89, 26));
    EXPECT_EQ(dlg.L_Adresse->y(), 173);
    // The vertical places build on each other: the link starts 10 pixels below the address, and
    // the button 34 below the top of the link. A taller address moves both down.
    EXPECT_EQ(dlg.WebLabel->y(), dlg.L_Adresse->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dlg.OKBtn->y(), dlg.WebLabel->y() + 34);
    for (QWidget* w : {static_cast<QWidget*>(dlg.L_Adresse), static_cast<QWidget*>(dlg.WebLabel)})
        EXPECT_LE(std::abs((dlg.width() - w->width()) / 2 - w->x()), 0);
}

TEST(InfoBox, TitlePictureFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    QImage img(200, 140, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    // The name is written in mixed case and asked for in small letters, so on a file system that
    // tells case apart only a search without regard to case finds it.
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("Titel.BMP")), "BMP"));
    TInfoDlg dlg;
    EXPECT_TRUE(dlg.LoadTitel(dir.path(), QStringLiteral("titel.bmp")));
    // The picture keeps its own size and is placed at a fixed corner; the label takes its measure
    // from the file.
    EXPECT_EQ(dlg.Titel->geometry(), QRect(14, 10, 200, 140));
    EXPECT_FALSE(dlg.LoadTitel(dir.path(), QStringLiteral("other.bmp")));
}

TEST(InfoBox, SplashShowsOnlyTheFramedPicture) {
    QTemporaryDir dir;
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    // BMP keeps the colours exactly, so this pixel still matches the see-through colour after
    // loading.
    img.setPixel(50, 25, QColor(0x7B, 0x9C, 0x45).rgb());  // the see-through colour
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("TITEL.BMP")), "BMP"));
    TInfoDlg dlg;
    // Splash mode is switched on before the picture is loaded, so that loading adds the frame and
    // the transparency checked below.
    dlg.MakeSplash();
    EXPECT_TRUE(dlg.Splash());
    EXPECT_EQ(dlg.height(), 151);
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(dlg.LoadTitel(dir.path(), QStringLiteral("TITEL.BMP")));
    // A child of a hidden window is never visible, so the window must be shown for the button's
    // check to mean something.
    dlg.show();
    const QImage shown = dlg.Titel->pixmap().toImage();
    // The white frame is drawn over the picture's outermost pixels, not around it: (99, 49) is the
    // last pixel of the 100 by 50 image. Inside, the picture's colour is unchanged.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(99, 49), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(shown.pixel(50, 25)), 0);
    EXPECT_FALSE(dlg.OKBtn->isVisible());
    dlg.close();
}

TEST(InfoBox, HomePageByLanguageAndLinkLook) {
    EXPECT_FALSE(TInfoDlg::HomePage(0).isEmpty());
    EXPECT_EQ(TInfoDlg::HomePage(1), TInfoDlg::HomePage(2));
    EXPECT_NE(TInfoDlg::HomePage(0), TInfoDlg::HomePage(1));
    EXPECT_TRUE(TInfoDlg::HomePage(3).isEmpty());

    // The opener is declared before the scope that installs it, so it is still there when the
    // scope ends.
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener scope(opener);
    // The dialog is made once, before the languages are switched, so the clicks show that the
    // address is chosen at the moment of the click.
    TInfoDlg dlg;
    {
        test::ScopedLanguage lang(1);
        dlg.SB_HomepageClick();
    }
    {
        test::ScopedLanguage lang(3);
        dlg.SB_HomepageClick();
    }
    // Two clicks, one address: language 3 has no home page, and an empty address is not passed to
    // the opener.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(TInfoDlg::HomePage(1)));

    dlg.WebLabelMouseEnter();
    EXPECT_TRUE(dlg.WebLabel->font().underline());
    dlg.WebLabelMouseExit();
    EXPECT_FALSE(dlg.WebLabel->font().underline());

    // The kit label: navy, hand cursor, underlined while the mouse is over it, and a click opens
    // the home page through the dialog's handler.
    EXPECT_EQ(dlg.WebLabel->FontColor(), 0x800000);
    EXPECT_EQ(dlg.WebLabel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(dlg.WebLabel->width(), 0);
    // The event is sent straight to the label, so the test does not depend on where the real mouse
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(dlg.WebLabel->mapToGlobal(QPoint(2, 2))));
    QCoreApplication::sendEvent(dlg.WebLabel, &enter);
    EXPECT_TRUE(dlg.WebLabel->font().underline());
    {
        test::ScopedLanguage lang(0);
        // A click needs both events. The buttons argument is the state after the event, so the
        // release names the left button as its cause but none as still held.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(2, 2), QPointF(dlg.WebLabel->mapToGlobal(QPoint(2, 2))), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.WebLabel, &e);
        }
    }
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1], QUrl(TInfoDlg::HomePage(0)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dlg.WebLabel, &leave);
    EXPECT_FALSE(dlg.WebLabel->font().underline());
}

// ---------------------------------------------------------------------------- close timer

TEST(CloseTimer, FiresOnceAndSwitchesItselfOff) {
    // The timer's handler is called directly, so the test neither waits for the interval nor needs
    // an event loop. Start alone must not close anything: the count is 1 only after the handler
    // has run.
    int closes = 0;
    TCloseTimer timer([&] { ++closes; });
    EXPECT_FALSE(timer.Enabled());
    timer.Start();
    EXPECT_TRUE(timer.Enabled());
    timer.CloseTimerTimer();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(timer.Enabled());
}
