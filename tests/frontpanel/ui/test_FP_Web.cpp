// Web output of elements and pages: links, title rows, blocks, details, snapshots, select lists,
// overview and detail pages, web forms, and the escaping of everything the program writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::TTenKeys;

// An element that records what the web sends it; it shows each action by its colour (white, then
// black after one action, white after two, ...), and may draw the focus marker always.
class TWebElement : public fptest::THotkeyElement<0> {
    NEMRIX_CLASS(TWebElement, TFP_Element)
public:
    std::vector<std::string> Values;
    std::vector<int> Actions;
    bool Marked = false;
    // The tests compare these records with what the form text held, so a value or action sent to
    // the wrong element shows as an extra entry there.
    void SetWebValue(const std::string& text) override { Values.push_back(text); }
    void WebAction(int code) override { Actions.push_back(code); }
    void Paint(QPainter& canvas) override {
        canvas.fillRect(rect(), Actions.size() % 2 == 0 ? Qt::white : Qt::black);
        // The marker is asked for inside Paint itself, whatever the focus, so that the test can
        // see it in a grab of the widget and prove that the saved picture comes without it.
        if (Marked) DrawFocusMarker(canvas);
    }
};

// The picture file of an element in the folder (empty when there is none).
QImage Picture(const QTemporaryDir& dir, const TFP_Element& e) {
    // A missing file gives a null image. On disk the extension is written JPG, while the links in
    // the pages say jpg.
    return QImage(dir.filePath(QStringLiteral("TempFiles/") + FromCp1252(e.WebPictureName()) + QStringLiteral(".JPG")));
}

class FPWebTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        // AddElement makes elements by class name, so the class has to be registered before AddWeb
        // asks for "TWebElement".
        RegisterClass<TWebElement>();
        saved_ = FrontPanelState();
        // Each test starts from default state with client number 1, which is the "1." in front of
        // the picture names and the ClientNo in the links.
        FrontPanelState() = TFrontPanelState{};
        FrontPanelState().RootPageName = "Frontplatte";
        FrontPanelState().WebClientNo = 1;
        root.ElementName = "Frontplatte";
    }
    void TearDown() override {
        FrontPanelState() = saved_;
        // A test that sets the running flag may end early, and a flag left on would change the
        // title rows written by the next test.
        SetRunningFlag(false);
    }

    // The page keeps the element; the pointer returned is for use only. The cast is not checked,
    // so an unregistered class would end in a null access at the next line.
    TWebElement* AddWeb(TDesign& page, const std::string& name, const std::string& hint = "Pumpe") {
        auto* e = dynamic_cast<TWebElement*>(page.AddElement("TWebElement"));
        e->ElementName = name;
        e->Hint = hint;
        return e;
    }
    // Called for what it does to the web names, not for its result: afterwards they begin with
    // "MainModul", whatever ElementName the root has. The tests call it once all elements and
    // nested pages are added and named.
    void Name() { root.MatchesSection("MainModul", ""); }

    TDesign root;

private:
    TFrontPanelState saved_;
};

TEST_F(FPWebTest, TextsOfLinksTitlesAndDetails) {
    TWebElement* e = AddWeb(root, "PT1");
    e->FrontplattenNR = 2;
    Name();
    ASSERT_EQ(e->GetWebName(), "MainModul.PT1");

    // FPLNo is the element's FrontplattenNR, here 2, and Action is the code handed to the link
    // method, here 7.
    const std::string href = "HREF=\"/Details?ClientNo=1&FPLNo=2&Control=MainModul.PT1&Action=7\"";
    const std::string titleStart =
        "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\"><col width=\"100\">"
        "<col width=\"150\"></colgroup><tr>";
    const auto cell = [](const std::string& t) { return "<th><div align=\"left\"><FONT SIZE=\"2\">" + t + "</div></th>"; };
    TWebPage stopped, running, details;
    // The same element writes its title in both states. Stopped it gives name and hint; running it
    // gives two empty cells and then the hint, so the row has three cells instead of two.
    e->WriteWebTitle(stopped);
    SetRunningFlag(true);
    e->WriteWebTitle(running);
    SetRunningFlag(false);
    // Head and foot lines are set after the two title rows and show up in the details only: the
    // title comes first, then the head, the refreshing picture and the foot.
    e->HtmlHead = {"<i>"};
    e->HtmlFoot = {"</i>"};
    e->WriteWebDetails(details);

    struct Case {
        std::string got, want;
    };
    const QPoint poly[3] = {{1, 2}, {3, 4}, {5, 6}};
    // QRect counts its corner points as inside, so (1,2) to (29,39) is 29 wide and 38 high. The
    // map wants the edge after the last pixel: 1 + 29 = 30 and 2 + 38 = 40.
    const Case cases[] = {
        {e->DetailsQuery(7), "ClientNo=1&FPLNo=2&Control=MainModul.PT1&Action=7"},
        {e->ImageLink("\\TempFiles\\x.jpg", "Pumpe", 7),
         "<A " + href + "><IMG BORDER=\"0\" SRC=\"\\TempFiles\\x.jpg\" Alt=\"Pumpe\"></A> "},
        {e->ImageMapRect(7, QRect(QPoint(1, 2), QPoint(29, 39)), "Auf"),
         "<area shape=\"rect\" coords=\"1,2,30,40\" " + href + "alt=\"Auf\" title=\"Auf\">"},
        {e->ImageMapPoly(7, poly, "Ab"), "<area shape=\"poly\" coords=\"1,2,3,4,5,6\" " + href + "alt=\"Ab\" title=\"Ab\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(stopped, (TWebPage{titleStart, cell("PT1"), cell("Pumpe"), "</tr></table></BR>"}));
    EXPECT_EQ(running, (TWebPage{titleStart, cell(""), cell(""), cell("Pumpe"), "</tr></table></BR>"}));
    EXPECT_EQ(details, (TWebPage{titleStart, cell("PT1"), cell("Pumpe"), "</tr></table></BR>", "<i>",
                                 "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/1.MainModul.PT1.jpg\" "
                                 "Alt=\"Pumpe\"> ",
                                 "</i>"}));
}

TEST_F(FPWebTest, BlocksAndSnapshots) {
    QTemporaryDir dir;
    // Pictures are saved below TempFiles in the web root, so the folder is made before anything is
    // written.
    QDir(dir.path()).mkpath(QStringLiteral("TempFiles"));
    FrontPanelState().WebRootFolder = PathFromQ(dir.path()) + "/";
    // The colon is treated in two ways: the Control parameter keeps it as %3A, so that the name
    // can be found again, while the picture's file name gets a blank for it, which the link writes
    // as %20.
    TWebElement* e = AddWeb(root, "a:b");
    auto* macroPage = dynamic_cast<TDesign*>(root.AddNestedPage());
    // In the file name the colon becomes a blank and the slash an underscore. The two dots stay,
    // but without a slash after them they are just part of a name.
    macroPage->ElementName = "Makro 1: ../x";
    TWebElement* inner = AddWeb(*macroPage, "PT2");
    Name();

    TWebPage page;
    e->WebTitle = false;
    // Writing the page also saves the pictures its links point to; the file checked below comes
    // from this call.
    root.WritePageElements(0, "", page);
    // No title table and no "</BR>" before the block of an element without title.
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.front(),
              "<A HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.a%3Ab&Action=1\"><IMG BORDER=\"0\" "
              "SRC=\"/TempFiles/1.MainModul.a%20b.jpg\" Alt=\"Pumpe\"></A> ");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("TempFiles/1.MainModul.a b.JPG"))));
    // A macro page's name never leads out of the folder.
    EXPECT_EQ(inner->SnapshotName(), "MainModul.Makro 1  .._x.PT2");
    inner->SaveSnapshot();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("TempFiles/1.MainModul.Makro 1  .._x.PT2.JPG"))));
    QImage snapshot(dir.filePath(QStringLiteral("TempFiles/1.MainModul.Makro 1  .._x.PT2.JPG")));
    // The picture is saved at the widget's own size, without scaling.
    EXPECT_EQ(snapshot.size(), inner->size());
}

// The detail page asked for with an action shows the element as it is after the action; the
// page's picture leaves out the focus marker the window draws.
TEST_F(FPWebTest, PicturesShowTheStateAfterTheActionWithoutTheFocusMarker) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("TempFiles"));
    FrontPanelState().WebRootFolder = ToCp1252(dir.path()) + "/";
    TWebElement* e = AddWeb(root, "S1");
    Name();
    TWebPage overview, details;
    root.WritePageElements(0, "", overview);
    // JPEG changes colours slightly, so white and black are tested with limits, not exact values.
    // The pixel lies outside the corner where the marker is looked for below.
    EXPECT_GT(qGray(Picture(dir, *e).pixel(20, 15)), 200);
    // A form text without "=" is an action for the named element. It makes the count of actions
    // odd, so the next picture has to be black.
    root.ApplyWebForm("MainModul.S1", 2);
    root.WritePageElements(0, "MainModul.S1", details);
    EXPECT_LT(qGray(Picture(dir, *e).pixel(20, 15)), 50);

    // Takes the greatest excess of red over green in the top left 6 by 6 pixels. White, black and
    // grey give about 0, pure red gives 255.
    const auto redness = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        int most = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) most = std::max(most, qRed(rgb.pixel(x, y)) - qGreen(rgb.pixel(x, y)));
        return most;
    };
    // The second action makes the element white again, so a red marker is the only strong colour
    // that can be in the corner.
    root.ApplyWebForm("MainModul.S1", 2);
    e->Marked = true;
    // This shows that the marker really is drawn in the window. Without it the last check would
    // also pass if Paint never drew one.
    EXPECT_GT(redness(e->grab().toImage()), 200);
    TWebPage again;
    root.WritePageElements(0, "MainModul.S1", again);
    const QImage picture = Picture(dir, *e);
    // A missing picture has to fail here, since the measure starts at 0 and could take it for one
    // without red.
    ASSERT_FALSE(picture.isNull());
    EXPECT_LT(redness(picture), 40);
}

// Two programs with elements of the same names write each its own picture, under the address
// its page links: the program's web client number is part of the file's name.
TEST_F(FPWebTest, ProgramsWithTheSameElementNamesKeepTheirOwnPictures) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("TempFiles"));
    FrontPanelState().WebRootFolder = ToCp1252(dir.path()) + "/";
    TWebElement* e = AddWeb(root, "S2");
    Name();
    const auto contains = [](const TWebPage& page, const std::string& text) {
        return std::any_of(page.begin(), page.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    TWebPage first, second;
    // One page stands for both programs: only the client number changes between the two writes,
    // and an action in between changes the colour.
    FrontPanelState().WebClientNo = 1;
    root.WritePageElements(0, "", first);  // white
    root.ApplyWebForm("MainModul.S2", 2);
    FrontPanelState().WebClientNo = 2;
    root.WritePageElements(0, "", second);  // black
    EXPECT_TRUE(contains(first, "SRC=\"/TempFiles/1.MainModul.S2.jpg\"")) << first.front();
    EXPECT_TRUE(contains(second, "SRC=\"/TempFiles/2.MainModul.S2.jpg\"")) << second.front();
    // Both files are read after the second write. Had the two shared one file, the first picture
    // would now be black as well.
    const QImage one(dir.filePath(QStringLiteral("TempFiles/1.MainModul.S2.JPG")));
    const QImage two(dir.filePath(QStringLiteral("TempFiles/2.MainModul.S2.JPG")));
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_GT(qGray(one.pixel(20, 15)), 200);
    EXPECT_LT(qGray(two.pixel(20, 15)), 50);
    // The link is formed from the client number set at the moment of the call, which is still 2.
    EXPECT_EQ(e->WebPictureLink(), "/TempFiles/2.MainModul.S2.jpg");
}

TEST_F(FPWebTest, EscapingOfProgramTexts) {
    TWebElement* e = AddWeb(root, "P T", "<b>&");
    // Head lines are markup and go out unchanged, while name and hint are plain texts: the blank
    // in the name becomes %20 in the address, and the hint's signs become entities in the Alt
    // text.
    e->HtmlHead = {"<b>"};
    e->WebTitle = false;
    Name();
    TWebPage page;
    e->WriteWebBlock(page);
    // One line for the head and one for the linked picture; a switched-off title and an empty foot
    // add no lines.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0], "<b>");
    EXPECT_NE(page[1].find("Control=MainModul.P%20T&"), std::string::npos);
    EXPECT_NE(page[1].find("Alt=\"&lt;b&gt;&amp;\""), std::string::npos);
}

TEST_F(FPWebTest, SelectList) {
    TWebElement* e = AddWeb(root, "SL1");
    Name();
    TWebPage page;
    // Index 1 marks "Ein" as selected. Each option's value is the letter given plus its index, and
    // the list's name has the form of the keys that ApplyWebForm takes in the WebForms test.
    e->WriteWebSelect(page, {"Aus", "Ein", "Auto"}, 1, 81, "Modus", 'S');
    EXPECT_EQ(page, (TWebPage{"<select style=\"width:122px;\" name=\"Client1.FPL0.MainModul.SL1\">",
                              "<option VALUE=\"S0\">Aus", "<option VALUE=\"S1\"selected>Ein",
                              "<option VALUE=\"S2\">Auto", "</select> Modus</BR>"}));
}

TEST_F(FPWebTest, OverviewAndDetails) {
    TWebElement* one = AddWeb(root, "A1");
    TWebElement* two = AddWeb(root, "A2");
    two->FrontplattenNR = 2;
    auto* label = dynamic_cast<TBeschriftung*>(root.AddElement("TBeschriftung"));
    label->PublishOnWeb = true;
    auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
    nested->ElementName = "Makro 1: M";
    nested->HtmlHead = {"HEAD"};
    nested->HtmlFoot = {"FOOT"};
    TWebElement* inner = AddWeb(*nested, "B1");
    // Panel 5 is neither 0 nor any other panel asked for, yet B1 has to appear in the list for
    // panel 0, because a nested page does not sort its elements by panel.
    inner->FrontplattenNR = 5;
    Name();

    EXPECT_FALSE(TFP_Element::CanPublishOnWeb(*label));
    // The flag was set to true above; after the question it reads false for an element class that
    // cannot be published.
    EXPECT_FALSE(label->PublishOnWeb);
    EXPECT_TRUE(TFP_Element::CanPublishOnWeb(*one));

    auto contains = [](const TWebPage& page, const std::string& text) {
        return std::any_of(page.begin(), page.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    TWebPage tab0, all;
    // Panel 0 leaves out A2, which is on panel 2; -1 takes the elements of all panels.
    root.WritePageElements(0, "", tab0);
    root.WritePageElements(-1, "", all);
    EXPECT_TRUE(contains(tab0, "MainModul.A1"));
    EXPECT_FALSE(contains(tab0, "MainModul.A2"));
    EXPECT_TRUE(contains(all, "MainModul.A2"));
    // The nested page: its title, head, its elements whatever their panel, foot and a rule.
    const auto head = std::find(tab0.begin(), tab0.end(), "HEAD");
    ASSERT_NE(head, tab0.end());
    // The nested page's title row ends without the "</BR>" that an element's title row has.
    EXPECT_EQ(*(head - 1), "</tr></table>");
    // Blank, colon and blank: "1: M" turns into "1", two blanks and "M", hence %20 twice.
    EXPECT_TRUE(contains(TWebPage(head, tab0.end()), "Makro%201%20%20M.B1"));
    EXPECT_EQ(tab0.back(), "<HR>");
    EXPECT_EQ(*(tab0.end() - 2), "FOOT");

    TWebPage details;
    // A name as second argument asks for the details of that one element. It is given with its
    // colon, as in the Control parameter, though the picture link has the blank.
    root.WritePageElements(-1, "MainModul.Makro 1: M.B1", details);
    EXPECT_TRUE(contains(details, "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/1.MainModul.Makro%201%20%20M.B1.jpg\""));
    EXPECT_FALSE(contains(details, "A1"));
}

TEST_F(FPWebTest, WebForms) {
    TWebElement* pt1 = AddWeb(root, "PT1");
    TWebElement* other = AddWeb(root, "PT2");
    auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
    nested->ElementName = "M";
    TWebElement* inner = AddWeb(*nested, "PT3");
    Name();
    // Fields are split at "&", and each key is client, panel and web name. The code 12 reaches no
    // element as an action: the check on Actions below finds only the 3.
    root.ApplyWebForm("Client1.FPL0.MainModul.PT1=5&Client1.FPL0.MainModul.M.PT3=7", 12);
    EXPECT_EQ(pt1->Values, std::vector<std::string>{"5"});
    EXPECT_EQ(inner->Values, std::vector<std::string>{"7"});
    EXPECT_TRUE(other->Values.empty());
    root.ApplyWebForm("MainModul.PT1", 3);
    EXPECT_EQ(pt1->Actions, std::vector<int>{3});
    // An element that is not published takes no values from a form, so Values still ends with the
    // "5" from before.
    pt1->PublishOnWeb = false;
    root.ApplyWebForm("Client1.FPL0.MainModul.PT1=6", 12);
    EXPECT_EQ(pt1->Values, std::vector<std::string>{"5"});
}

TEST_F(FPWebTest, WebRowsOfThePropertyDialog) {
    test::ScopedLanguage german(0);
    TWebElement* e = AddWeb(root, "PT1");
    // Stands in for the dialog window: it notes the help number and the captions of the rows, then
    // answers 1, which ShowWebDialog passes on.
    struct TPresenter : TPropDialogPresenter {
        int Execute(TPropDialog& dialog) override {
            help = dialog.HelpContext;
            for (const TProp* row : dialog.Page().Rows()) rows.push_back(row->Caption());
            return 1;
        }
        int help = 0;
        std::vector<std::string> rows;
    } presenter;
    TPropDialogPresenter* saved = PropDialogPresenter();
    SetPropDialogPresenter(&presenter);
    e->AddWebPage();
    EXPECT_EQ(e->ShowWebDialog(), 1);
    // The presenter is a local object behind a global pointer, so the old one has to be back
    // before the test ends.
    SetPropDialogPresenter(saved);
    EXPECT_EQ(presenter.help, 48100);
    // The literal is split after \xF6 because a hex escape takes every hex digit that follows, and
    // the two letters f would become part of it.
    EXPECT_EQ(presenter.rows, (std::vector<std::string>{"Web", "Ver\xF6" "ffentlichen", "Titel", "Sortierung",
                                                        "HTML (Kopf)", "HTML (Fuss)"}));
}

}  // namespace
}  // namespace nemrix
