// Web publishing of the front-panel window against a companion on a loopback port: the line
// protocol byte for byte, the page head and frame, the publishing modes, starting the companion,
// and the checks that keep other users and other folders out.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "core/model/ValueScope.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/instruments/SwitchingTimeRecords.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr_woechentlich.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "frontpanel/ui/TestElements.h"
#include "frontpanel/ui/WebTestPeers.h"
#include "platform/FileName.h"
#include "platform/ShellOpen.h"

namespace nemrix {
namespace {

using webtest::TLinePeer;

// An element that records what the web sends it.
class TWebProbe : public fptest::THotkeyElement<0> {
    NEMRIX_CLASS(TWebProbe, TFP_Element)
public:
    std::vector<std::string> Values;
    std::vector<int> Actions;
    void SetWebValue(const std::string& text) override { Values.push_back(text); }
    void WebAction(int code) override { Actions.push_back(code); }
};

const std::vector<std::string> kScript = {
    "<meta http-equiv=\"cache-control\" content=\"no-cache\">",
    "<script type=\"text/JavaScript\">",
    "function detectScrollbar()",
    "{if (navigator.appName == \"Microsoft Internet Explorer\") {window.name=document.body.scrollTop;}",
    "else {window.name=window.pageYOffset;}}",
    "function doScroll()",
    "{if (window.name) window.scrollTo(0, window.name);}</script></head>",
    "<body onload=\"doScroll()\" onunload=\"detectScrollbar()\">"};

std::vector<std::string> Head(int refresh) {
    std::vector<std::string> head = {"<head>"};
    if (refresh > 0) head.push_back("<meta http-equiv=\"refresh\" content=\"" + std::to_string(refresh) + "\">");
    head.insert(head.end(), kScript.begin(), kScript.end());
    return head;
}

class WebPublishingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        RegisterClass<TWebProbe>();
        savedState_ = FrontPanelState();
        savedLink_ = WebLinkSettings();
        ASSERT_TRUE(dir.isValid());
        dataFolder = dir.path() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(dataFolder + QStringLiteral("TempFiles")));
        ASSERT_TRUE(companion.listen(QHostAddress::LocalHost, 0));
        WebLinkSettings() = TWebLinkSettings{};
        WebLinkSettings().DataFolder = PathFromQ(dataFolder);
        WebLinkSettings().Port = companion.serverPort();
        WebLinkSettings().CompanionPath = PathFromQ(dir.path() + QStringLiteral("/no-companion"));
        FrontPanelState().WebClientNo = 0;
        FrontPanelState().WebRootFolder.clear();

        window = std::make_unique<TFrontplatte>();
        window->Title = "Anlage";
        window->SetRootPage(&root);
        root.resize(400, 300);
        window->OnWebError = [this](const QString& text) { reports.push_back(text); };
        window->LaunchCompanion = [this](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back(program);
            launchArguments = args;
            return true;
        };
        window->CompanionRunning = [] { return false; };
        window->Block.RefreshSeconds = 5;

        s1 = AddProbe("S1", 2, "Schalter");
        AddProbe("L1", 0, "Lampe");
    }
    void TearDown() override {
        window.reset();
        FrontPanelState() = savedState_;
        FrontPanelState().HiddenPanel = nullptr;
        WebLinkSettings() = savedLink_;
    }

    TWebProbe* AddProbe(const std::string& name, int panel, const std::string& hint) {
        auto* e = static_cast<TWebProbe*>(root.AddElement("TWebProbe"));
        e->ElementName = name;
        e->Hint = hint;
        e->SetFrontplattenNR(panel);
        return e;
    }
    // The companion's side of the link once the window connected.
    bool Accept() {
        if (!test::SpinUntil([&] { return companion.hasPendingConnections(); })) return false;
        linkSocket = companion.nextPendingConnection();
        peer = std::make_unique<TLinePeer>(linkSocket);
        return true;
    }
    bool ConnectsWithin(int ms) {
        test::SpinUntil([&] { return companion.hasPendingConnections(); }, ms);
        return companion.hasPendingConnections();
    }
    // Connected and named: the companion gives number 7.
    void Link() {
        window->SetWebMode(2);
        ASSERT_TRUE(Accept());
        peer->Send({"Name?", dataFolder.toStdString()});
        ASSERT_EQ(peer->Lines(2), (std::vector<std::string>{"Anlage", "0"}));
        peer->Send({"7"});
        ASSERT_TRUE(test::SpinUntil([] { return FrontPanelState().WebClientNo == 7; }));
    }
    std::vector<std::string> AskPage(const std::string& fpl, const std::string& request) {
        peer->Send({fpl, request});
        std::vector<std::string> page = peer->Page();
        peer->Send({"OK"});
        return page;
    }
    // The page the window itself builds, for comparison.
    std::vector<std::string> Built(int panel, const std::string& request) {
        TWebPage page;
        window->BuildWebPage(panel, request, page);
        return page;
    }

    QTemporaryDir dir;
    QString dataFolder;
    QTcpServer companion;
    QTcpSocket* linkSocket = nullptr;
    std::unique_ptr<TLinePeer> peer;
    TDesign root;
    std::unique_ptr<TFrontplatte> window;
    TWebProbe* s1 = nullptr;
    std::vector<QString> reports;
    std::vector<std::string> launches;
    std::vector<std::string> launchArguments;

private:
    TFrontPanelState savedState_;
    TWebLinkSettings savedLink_;
};

TEST_F(WebPublishingTest, NameRequestAnswersCaptionAndNumberAndWritesTheIcon) {
    Link();
    EXPECT_EQ(FrontPanelState().WebRootFolder, PathFromQ(QFileInfo(dataFolder).canonicalFilePath()) + "/");
    const QString icon = dataFolder + QStringLiteral("TempFiles/7.JPG");
    ASSERT_TRUE(test::SpinUntil([&] { return QFileInfo::exists(icon); }));
    EXPECT_FALSE(QImage(icon).isNull());
    EXPECT_TRUE(reports.empty());
    // Asked again, the program offers the number it has.
    peer->Send({"Name?", dataFolder.toStdString()});
    EXPECT_EQ(peer->Lines(2), (std::vector<std::string>{"Anlage", "7"}));
    peer->Send({"x7"});  // not a number: the old one stays
    peer->Send({"FPL=0", ""});
    ASSERT_FALSE(peer->Page().empty());
    EXPECT_EQ(FrontPanelState().WebClientNo, 7);
}

TEST_F(WebPublishingTest, PagesWithHeadFrameAndElementsByteForByte) {
    Link();
    // The raw bytes of a page: the count and every line end with CR LF.
    peer->Send({"FPL=2", ""});
    ASSERT_TRUE(test::SpinUntil([&] { return peer->Pending().contains("<body onload"); }));
    EXPECT_TRUE(peer->Pending().startsWith("21\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"5\">\r\n"));
    std::vector<std::string> page = peer->Page();
    peer->Send({"OK"});
    const std::vector<std::string> frame = {"<BASEFONT SIZE=\"2\">", "<BODY BGCOLOR=#ECE9D8>", "<TITLE>Anlage</TITLE>",
                                            "<FONT Size=\"5\">Anlage</FONT></BR></BR>", "</BR>"};
    ASSERT_EQ(page.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(page.begin(), page.begin() + 10), Head(5));
    EXPECT_EQ(std::vector<std::string>(page.begin() + 10, page.begin() + 15), frame);
    // Panel 2 holds S1 only: a break, its title row and its image link.
    EXPECT_EQ(page[15], "</BR>");
    EXPECT_EQ(page[17], "<th><div align=\"left\"><FONT SIZE=\"2\">S1</div></th>");
    EXPECT_NE(page[20].find("Control=MainModul.S1&Action=1"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(page.begin() + 10, page.end()), Built(2, ""));

    // With a request text: no head, the details of that element.
    const std::vector<std::string> details = AskPage("FPL=2", "MainModul.S1");
    EXPECT_EQ(details, Built(2, "MainModul.S1"));
    EXPECT_NE(details.back().find("<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/7.MainModul.S1.jpg\""),
              std::string::npos)
        << details.back();

    // A panel number that does not parse: an empty page.
    EXPECT_TRUE(AskPage("FPL=zwei", "").empty());
    EXPECT_TRUE(AskPage("FPL=", "").empty());
    // A panel the window does not have: the page says so.
    test::ScopedLanguage english(1);
    const std::vector<std::string> none = AskPage("FPL=5", "");
    ASSERT_FALSE(none.empty());
    EXPECT_EQ(none.back(), "<p>There is no such front panel.</p>");
    EXPECT_NE(AskPage("FPL=0", "").back(), none.back());
}

TEST_F(WebPublishingTest, ActionsReachTheElementsAndRefreshTheNextPageSoon) {
    window->Block.RefreshSeconds = 0;
    Link();
    const auto head = [&] {
        std::vector<std::string> page = AskPage("FPL=0", "");
        return std::vector<std::string>(page.begin(), page.begin() + std::min<std::size_t>(page.size(), 2));
    };
    EXPECT_EQ(head()[1], kScript[0]);  // refresh 0 and no action: no refresh line

    peer->Send({"Action!", "ClientNo=7&FPLNo=2&Control=MainModul.S1&Action=2", "2"});
    EXPECT_EQ(head()[1], "<meta http-equiv=\"refresh\" content=\"5\">");
    EXPECT_EQ(s1->Actions, (std::vector<int>{2}));
    EXPECT_EQ(head()[1], kScript[0]);

    // Form values: "+" is a blank, an encoded "+" or "&" stays what the user typed.
    peer->Send({"Action!", "Client7.FPL2.MainModul.S1=a%2Bb+c%26d&Client7.FPL2.MainModul.S1=12%2C5", "12"});
    peer->Send({"Action!", "Control=MainModul.S1", "drei"});  // a code that does not parse: ignored
    ASSERT_TRUE(test::SpinUntil([&] { return s1->Values.size() == 2; }));
    EXPECT_EQ(s1->Values, (std::vector<std::string>{"a+b c&d", "12,5"}));
    window->Block.RefreshSeconds = 9;
    EXPECT_EQ(head()[1], "<meta http-equiv=\"refresh\" content=\"5\">");
    EXPECT_EQ(head()[1], "<meta http-equiv=\"refresh\" content=\"9\">");
    EXPECT_EQ(s1->Actions, (std::vector<int>{2}));
}

TEST_F(WebPublishingTest, AnActionTextLongerThanALineIsRefusedWholeAndEmptyLinesAreIgnored) {
    Link();
    // 120000 characters: nothing of it reaches an element, not even the items at its start.
    std::string text = "Control=MainModul.S1&Client7.FPL2.MainModul.S1=cut";
    text += std::string(120000 - text.size(), 'x');
    peer->Send({"", "", "Action!", text, "2"});
    peer->Send({"Action!", "Client7.FPL2.MainModul.S1=whole", "12"});
    ASSERT_TRUE(test::SpinUntil([&] { return !s1->Values.empty(); }));
    EXPECT_EQ(s1->Values, (std::vector<std::string>{"whole"}));
    EXPECT_TRUE(s1->Actions.empty());
    EXPECT_FALSE(AskPage("FPL=2", "").empty());
}

TEST_F(WebPublishingTest, ATimeSwitchOf150RecordsRoundTripsThroughItsForm) {
    RegisterInstrumentElements();
    auto* timer = dynamic_cast<TWochenSchaltuhr*>(root.AddElement("TWochenSchaltuhr"));
    ASSERT_NE(timer, nullptr);
    timer->ElementName = "WTi1";
    timer->SetFrontplattenNR(2);
    timer->RuntimeEditable = true;
    TSwitchingTimes times;
    for (int i = 0; i < 150; ++i) {
        times.push_back(test::Rec(static_cast<uint16_t>(1 + i % 7), static_cast<uint16_t>(i / 7 % 24),
                                  static_cast<uint16_t>(i % 60), static_cast<uint16_t>(i * 7 % 60), i % 2 == 0));
    }
    timer->SetTimes(times);
    const auto lines = [timer] {
        std::vector<std::string> out;
        for (const TSchaltZeit& r : timer->Times()) out.push_back(r.ListLine(true));
        return out;
    };
    const std::vector<std::string> before = lines();
    ASSERT_EQ(before.size(), 150u);
    Link();

    // The form as the browser shows it: the served lines of the text area, joined by line breaks,
    // sent back under the area's name as the browser encodes a form.
    AskPage("FPL=2", "");  // the overview names the elements for the web
    const std::vector<std::string> page = AskPage("FPL=2", timer->GetWebName());
    std::string name;
    std::string area;
    bool inside = false;
    for (const std::string& line : page) {
        if (!inside && line.rfind("<textarea name=\"", 0) == 0) {
            name = line.substr(16, line.find('"', 16) - 16);
            inside = true;
        } else if (inside && line.rfind("</textarea>", 0) == 0) {
            break;
        } else if (inside) {
            area += line + "\r\n";
        }
    }
    ASSERT_FALSE(name.empty());
    ASSERT_GT(area.size(), 1000u);
    timer->SetTimes({});
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(area));
    peer->Send({"Action!", name + "=" + encoded.toStdString(), "12"});
    ASSERT_TRUE(test::SpinUntil([&] { return !timer->Times().empty(); }));
    EXPECT_EQ(lines(), before);
}

TEST_F(WebPublishingTest, ShutDownEndsTheLinkUntilTheNextStart) {
    Link();
    peer->Send({"ShutDown!"});
    ASSERT_TRUE(test::SpinUntil([&] { return peer->Closed(); }));
    EXPECT_FALSE(window->WebConnected());
    EXPECT_FALSE(ConnectsWithin(300));
    // The reconnect timer's call.
    window->StartWebPublishing();
    EXPECT_TRUE(Accept());
}

TEST_F(WebPublishingTest, FrameLines) {
    test::ScopedLanguage german(0);
    window->Block.WebMode = 2;
    FrontPanelState().WebClientNo = 3;
    TWebPage one;
    window->WriteWebPageFrame(0, one);
    EXPECT_EQ(one, (TWebPage{"<BASEFONT SIZE=\"2\">", "<BODY BGCOLOR=#ECE9D8>", "<TITLE>Anlage</TITLE>",
                             "<FONT Size=\"5\">Anlage</FONT></BR></BR>", "</BR>"}));

    window->TabControl1->setTabText(0, QStringLiteral("Kessel"));
    window->TabControl1->addTab(QStringLiteral("Pumpe"));
    window->Options.HelpBtn = true;
    window->Options.HelpFile = "/doc/<b>/Hilfe <1>.txt";
    window->Title = "Anlage & Co";
    root.BackgroundFollowsPanel = false;
    root.HintergrundFarbe = 0x123456;
    TWebPage two;
    window->WriteWebPageFrame(1, two);
    EXPECT_EQ(two, (TWebPage{"<BASEFONT SIZE=\"2\">", "<BODY BGCOLOR=#563412>",
                             "<TITLE>Anlage &amp; Co - Pumpe</TITLE>", "<FONT Size=\"5\">Anlage &amp; Co</FONT></BR></BR>",
                             " | ", "<span style=\"font-weight:normal\">",
                             "<A HREF=\"/Front?ClientNo=3&FPLNo=0\">Kessel</A>", "</span> | ",
                             "<span style=\"font-weight:bold\">", "<A HREF=\"/Front?ClientNo=3&FPLNo=1\">Pumpe</A>",
                             "</span> | ", "<a href=\"/TempFiles/Hilfe%20%3C1%3E.txt\">Help</a>", "</BR>"}));

    window->Block.WebMode = 0;
    TWebPage none;
    window->WriteWebPageFrame(1, none);
    window->BuildWebPage(1, "", none);
    EXPECT_TRUE(none.empty());
}

TEST_F(WebPublishingTest, ProgramTextsAreEscapedInTheServedPage) {
    s1->Hint = "<script>alert(1)</script>";
    Link();
    const std::vector<std::string> page = AskPage("FPL=2", "");
    bool escaped = false;
    for (const std::string& line : page) {
        EXPECT_EQ(line.find("<script>alert"), std::string::npos) << line;
        if (line.find("&lt;script&gt;alert(1)&lt;/script&gt;") != std::string::npos) escaped = true;
    }
    EXPECT_TRUE(escaped);
}

TEST_F(WebPublishingTest, ModesDecideWhenTheLinkIsUp) {
    // Mode 1 while stopped: no link; the run's start makes it, the run's stop ends it.
    window->SetWebMode(1);
    window->StartWebPublishing();  // also what deleting objects calls afterwards
    EXPECT_FALSE(ConnectsWithin(300));
    window->SetRunning(true);
    window->StartWebPublishing();
    ASSERT_TRUE(Accept());
    ASSERT_TRUE(test::SpinUntil([&] { return window->WebConnected(); }));
    window->SetRunning(false);
    window->SetWebMode(window->WebMode());
    EXPECT_TRUE(test::SpinUntil([&] { return peer->Closed(); }));
    EXPECT_FALSE(window->WebConnected());

    // Mode 2 publishes while stopped; mode 0 ends it.
    window->SetWebMode(2);
    ASSERT_TRUE(Accept());
    window->SetWebMode(0);
    EXPECT_TRUE(test::SpinUntil([&] { return peer->Closed(); }));
    EXPECT_TRUE(launches.empty());  // a companion answered every time
}

TEST_F(WebPublishingTest, TheCompanionOfTheLocalSettingsIsStartedWhenNoneAnswers) {
    const quint16 port = companion.serverPort();
    companion.close();
    QFile program(QString::fromStdString(WebLinkSettings().CompanionPath));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    window->Block.CompanionPath = PathFromQ(dir.path()) + "/item40.exe";  // kept, never started
    window->SetWebMode(2);
    ASSERT_TRUE(test::SpinUntil([&] { return !launches.empty(); }));
    EXPECT_EQ(launches, (std::vector<std::string>{WebLinkSettings().CompanionPath}));
    // The companion's own pages speak the program's language.
    EXPECT_EQ(launchArguments, (std::vector<std::string>{"--data-folder", PathFromQ(dataFolder), "--link-port",
                                                         std::to_string(port), "--language",
                                                         ByLanguage("de", "en", "fr")}));
    // The companion comes up: the second try a moment later connects.
    ASSERT_TRUE(companion.listen(QHostAddress::LocalHost, port));
    EXPECT_TRUE(Accept());
    EXPECT_EQ(launches.size(), 1u);

    // One that is still running is not started again.
    window->StopWebPublishing();
    companion.close();
    window->CompanionRunning = [] { return true; };
    window->StartWebPublishing();
    EXPECT_FALSE(test::SpinUntil([&] { return launches.size() > 1; }, 300));
}

// The report names the folder as the companion named it, letters beyond the code page too.
TEST_F(WebPublishingTest, AnotherFolderEndsTheLinkWithOneReportAndNoFile) {
    QTemporaryDir dirs;
    ASSERT_TRUE(dirs.isValid());
    const QString other = dirs.path() + QString::fromUtf8("/\xC5\x82\xC3\xB3" "d\xC5\xBA \xE6\x97\xA5\xE6\x9C\xAC");  // łódź 日本
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/TempFiles")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        window->StartWebPublishing();
        window->SetWebMode(2);
        ASSERT_TRUE(Accept());
        peer->Send({"Name?", other.toStdString(), "7"});
        EXPECT_TRUE(test::SpinUntil([&] { return peer->Closed(); }));
        EXPECT_EQ(peer->Pending(), QByteArray());  // not even the caption
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains(other)) << reports[0].toStdString();
    EXPECT_EQ(QDir(other + QStringLiteral("/TempFiles")).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(FrontPanelState().WebRootFolder.empty());
    EXPECT_EQ(FrontPanelState().WebClientNo, 0);
}

TEST_F(WebPublishingTest, TheHelpDocumentIsCopiedOnlyFromTheProgramOrProjectFolder) {
    QTemporaryDir elsewhere;
    const QString project = dir.path() + QStringLiteral("/projekt");
    ASSERT_TRUE(QDir().mkpath(project));
    const auto write = [](const QString& name) {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write("Hilfe");
    };
    write(project + QStringLiteral("/Hilfe.txt"));
    write(elsewhere.path() + QStringLiteral("/Fremd.txt"));
    window->ProjectFileName = [project] { return ToCp1252(project) + "/anlage.prj"; };
    window->Options.HelpBtn = true;
    struct Case {
        QString file;
        bool copied;
    };
    const std::vector<Case> cases = {{project + QStringLiteral("/Hilfe.txt"), true},
                                     {elsewhere.path() + QStringLiteral("/Fremd.txt"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        window->Options.HelpFile = ToCp1252(c.file);
        window->StopWebPublishing();
        Link();
        const QString target = dataFolder + QStringLiteral("TempFiles/") + QFileInfo(c.file).fileName();
        ASSERT_TRUE(test::SpinUntil([&] { return QFileInfo::exists(dataFolder + QStringLiteral("TempFiles/7.JPG")); }));
        EXPECT_EQ(QFileInfo::exists(target), c.copied);
        FrontPanelState().WebClientNo = 0;
    }
}

// The help document named as a project from elsewhere names it (a bare name of a file in the
// program folder, in other letters; a whole name in other letters; a data-folder name with "\\")
// is one file for the help button and for the published page: the button clicked during a run
// opens it, and the companion gets that file under its own name beside the page, whose help link
// names it so.
TEST_F(WebPublishingTest, TheHelpButtonAndThePagesHelpLinkFindTheOneFile) {
    const std::string root = PathFromQ(dir.path()) + "/";
    const TValueScope<std::string> program(ProgramFolder, root + "prog/");
    ASSERT_TRUE(QDir().mkpath(PathToQ(root + "prog/Data")));
    ASSERT_TRUE(QDir().mkpath(PathToQ(root + "projekt")));
    window->ProjectFileName = [root] { return root + "projekt/anlage.prj"; };
    const struct {
        const char* what;
        std::string disk;    // the file as it lies
        std::string stored;  // as the panel names it
    } cases[] = {
        {"a bare name in other letters", root + "prog/Hilfe.txt", "HILFE.TXT"},
        {"a bare name as it lies", root + "prog/Anleitung.txt", "Anleitung.txt"},
        {"a whole name in other letters", root + "projekt/Bedienung.txt", root + "PROJEKT/bedienung.TXT"},
        {"a data-folder name with \\", root + "prog/Data/Handbuch.txt", "DATA\\HANDBUCH.TXT"},
    };
    const QString temp = dataFolder + QStringLiteral("TempFiles/");
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener openerGuard(opener);
    window->Options.HelpBtn = true;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString disk = PathToQ(c.disk);
        const QString name = QFileInfo(disk).fileName();
        const QByteArray bytes = "help of " + name.toUtf8();
        {
            QFile file(disk);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        window->Options.HelpFile = c.stored;
        // The help button during a run.
        window->SetRunning(true);
        ASSERT_TRUE(window->ButtonVisible("HelpBtn"));
        opener.opened.clear();
        QTest::mouseClick(window->Button("HelpBtn"), Qt::LeftButton);
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(disk));
        window->SetRunning(false);

        // The published page over the link.
        window->StopWebPublishing();
        FrontPanelState().WebClientNo = 0;
        Link();
        ASSERT_TRUE(test::SpinUntil([&] { return QFileInfo::exists(temp + name); }));
        QFile served(temp + name);
        ASSERT_TRUE(served.open(QIODevice::ReadOnly));
        EXPECT_EQ(served.readAll(), bytes);
        const std::vector<std::string> page = AskPage("FPL=0", "");
        const std::string link = "<a href=\"/TempFiles/" + PathFromQ(name) + "\">Help</a>";
        EXPECT_EQ(std::count(page.begin(), page.end(), link), 1) << link;
    }
    EXPECT_TRUE(reports.empty());
}

// The pictures the companion serves are files of its folder: a link planted under a picture's name
// (or in the folder's place) never leads the write to a file of the user's.
TEST_F(WebPublishingTest, PicturesAreWrittenAsFilesOfTheFolderNeverThroughALink) {
    const QString user = dir.path() + QStringLiteral("/user/");
    ASSERT_TRUE(QDir().mkpath(user));
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto read = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    write(user + QStringLiteral("icon.txt"), "the user's own file");
    write(user + QStringLiteral("brief.txt"), "another file of the user's");
    const QString temp = dataFolder + QStringLiteral("TempFiles/");
    ASSERT_TRUE(QFile::link(user + QStringLiteral("icon.txt"), temp + QStringLiteral("7.JPG")));
    ASSERT_TRUE(QFile::link(user + QStringLiteral("brief.txt"), temp + QStringLiteral("7.MainModul.S1.JPG")));

    Link();  // the icon
    AskPage("FPL=2", "");              // the panel's pictures
    AskPage("FPL=2", "MainModul.S1");  // the details of S1
    EXPECT_EQ(read(user + QStringLiteral("icon.txt")), QByteArray("the user's own file"));
    EXPECT_EQ(read(user + QStringLiteral("brief.txt")), QByteArray("another file of the user's"));
    for (const QString& name : {QStringLiteral("7.JPG"), QStringLiteral("7.MainModul.S1.JPG")}) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo picture(temp + name);
        EXPECT_FALSE(picture.isSymLink());
        EXPECT_TRUE(picture.isFile());
        EXPECT_FALSE(QImage(picture.filePath()).isNull());
    }
    // Nothing but the pictures: no temporary file stays behind.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("7.JPG"), QStringLiteral("7.MainModul.S1.JPG")}));
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("brief.txt"), QStringLiteral("icon.txt")}));

    // A folder of the user's linked in the place of the companion's folder gets nothing.
    window->StopWebPublishing();
    FrontPanelState().WebClientNo = 0;
    ASSERT_TRUE(QDir(temp).removeRecursively());
    ASSERT_TRUE(QFile::link(user, dataFolder + QStringLiteral("TempFiles")));
    Link();
    AskPage("FPL=2", "MainModul.S1");
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("brief.txt"), QStringLiteral("icon.txt")}));
}

// Lines that have all arrived at once, as the link hands them over.
class TArrivedLines : public QIODevice {
public:
    explicit TArrivedLines(QByteArray input) : input_(std::move(input)) { open(QIODevice::ReadWrite); }
    void Arrived() { Q_EMIT readyRead(); }
    qint64 bytesAvailable() const override { return input_.size() - at_ + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, input_.size() - at_);
        std::copy_n(input_.constData() + at_, n, data);
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64 size) override { return size; }

private:
    QByteArray input_;
    qint64 at_ = 0;
};

// A service whose folder was refused: the number that follows finds no folder and writes nothing,
// not even into the working folder; the same lines with the folder write the icon.
TEST_F(WebPublishingTest, ANumberAfterARefusedFolderWritesNoFileAnywhere) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    struct TBack {
        QString path;
        ~TBack() { QDir::setCurrent(path); }
    } back{before};
    for (const bool named : {false, true}) {
        TArrivedLines link("Name?\r\n" + (named ? dataFolder.toUtf8() : QByteArrayLiteral("/no/such/folder")) +
                           "\r\n7\r\n");
        {
            TWebThread thread(*window, link);
            link.Arrived();
            thread.Terminate();
        }
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << named;
        EXPECT_EQ(QFileInfo::exists(dataFolder + QStringLiteral("TempFiles/7.JPG")), named);
    }
}

TEST_F(WebPublishingTest, ClosingTheWindowEndsTheLink) {
    Link();
    window.reset();
    EXPECT_TRUE(test::SpinUntil([&] { return peer->Closed(); }));
    peer->Send({"FPL=0", ""});
    EXPECT_FALSE(peer->Line(300).has_value());
}

}  // namespace
}  // namespace nemrix
