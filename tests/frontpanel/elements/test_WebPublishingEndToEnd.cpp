// Web publishing end to end: the program (offscreen main and front-panel windows) and the
// web-server companion on free loopback ports, and a headless browser that loads the pages. The
// browser sees the switch's snapshot, loading the switch's link switches the LED, and a submitted
// form field reaches the numeric and the text input.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <utility>

#include "common/TestSupport.h"
#include "components/digital/BT_String_Edit.h"
#include "core/stream/Codepage.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/ui/FP_NumEingabe.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/elements/ui/FP_String_Eingabe.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "frontpanel/ui/WebTestPeers.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// The headless browser: one page loaded, its DOM or a screenshot; the program keeps serving
// while it runs. No traffic leaves the machine: every name but the loopback address fails.
class TBrowser {
public:
    explicit TBrowser(QString program) : program_(std::move(program)) {}
    static QString Find() {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty()) return path;
        }
        return {};
    }
    std::optional<QByteArray> Run(const QStringList& what, const QString& url) {
        QTemporaryDir profile;
        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), profile.path());
        browser.setProcessEnvironment(env);
        QStringList args = {QStringLiteral("--headless"),
                            QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"),
                            QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"),
                            QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                            QStringLiteral("--force-device-scale-factor=1"),
                            QStringLiteral("--window-size=800,600"),
                            QStringLiteral("--user-data-dir=") + profile.path() + QStringLiteral("/profile")};
        args += what;
        args << url;
        browser.start(program_, args);
        if (!browser.waitForStarted(20000)) return std::nullopt;
        QByteArray out;
        const bool done = SpinUntil(
            [&] {
                out += browser.readAllStandardOutput();
                return browser.state() == QProcess::NotRunning;
            },
            90000);
        if (!done) {
            browser.kill();
            browser.waitForFinished(5000);
            return std::nullopt;
        }
        out += browser.readAllStandardOutput();
        return out;
    }

private:
    QString program_;
};

// Whether the picture appears in the screenshot (pixel for pixel within the JPEG decoders'
// differences): a few sample points find candidates, the whole picture confirms one.
bool ShowsPicture(const QImage& screen, const QImage& picture) {
    const QImage s = screen.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    if (p.width() < 4 || p.height() < 4 || p.width() > s.width() || p.height() > s.height()) return false;
    const auto close = [](QRgb a, QRgb b, int tolerance) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    std::vector<QPoint> samples;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) samples.emplace_back(p.width() * i / 5, p.height() * j / 5);
    for (int y = 0; y + p.height() <= s.height(); ++y) {
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            bool candidate = true;
            for (const QPoint& q : samples) {
                if (!close(s.pixel(x + q.x(), y + q.y()), p.pixel(q), 24)) {
                    candidate = false;
                    break;
                }
            }
            if (!candidate) continue;
            long long difference = 0;
            for (int py = 0; py < p.height(); ++py)
                for (int px = 0; px < p.width(); ++px) {
                    const QRgb a = s.pixel(x + px, y + py), b = p.pixel(px, py);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b));
                }
            if (difference <= 12LL * p.width() * p.height()) return true;
        }
    }
    return false;
}

// The text of a page from the first occurrence of start up to and with the first end after it
// ("&amp;" read as "&"); empty when the page has none.
QByteArray LinkIn(QByteArray page, const QByteArray& start, const QByteArray& end) {
    page.replace("&amp;", "&");
    const qsizetype from = page.indexOf(start);
    if (from < 0) return {};
    const qsizetype to = page.indexOf(end, from + start.size());
    if (to < 0) return {};
    return page.mid(from, to + end.size() - from);
}

// The program's windows linked to a companion on a free loopback port; starting the companion is
// recorded, never done. The link settings are put back afterwards. The program keeps the client
// number a companion gave it (and offers it again when it links anew); each test starts without
// one, so that waiting for number 1 waits for this test's companion.
class WebPublishingEndToEnd : public test::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        savedLink_ = WebLinkSettings();
        savedClientNo_ = std::exchange(FrontPanelState().WebClientNo, 0);
    }
    void TearDown() override {
        MainFormTest::TearDown();
        WebLinkSettings() = savedLink_;
        FrontPanelState().WebClientNo = savedClientNo_;
    }

    void Start(quint16 linkPort, const QString& dataFolder) {
        WebLinkSettings().Port = linkPort;
        WebLinkSettings().DataFolder = PathFromQ(dataFolder);
        ASSERT_NO_FATAL_FAILURE(MainFormTest::Start());
        window = Panel();
        ASSERT_NE(window, nullptr);
        window->LaunchCompanion = [this](const std::string& path, const std::vector<std::string>&) {
            launches.push_back(path);
            return false;
        };
    }

    // Published only while running: the run's start makes the link, the companion numbers it.
    void StartPublishedRun() {
        window->SetWebMode(1);
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([] { return FrontPanelState().WebClientNo == 1; }, 30000));
        EXPECT_TRUE(launches.empty());
    }

    // The run's stop ends publishing in that mode.
    void StopPublishedRun() {
        StopRunByKey();
        EXPECT_FALSE(window->WebConnected());
    }

    TFrontplatte* window = nullptr;
    std::vector<std::string> launches;

private:
    TWebLinkSettings savedLink_;
    int savedClientNo_ = 0;
};

TEST_F(WebPublishingEndToEnd, TheBrowserSeesTheSwitchAndSwitchesTheLed) {
    const QString chromium = TBrowser::Find();
    if (chromium.isEmpty()) GTEST_SKIP() << "no chromium";
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    ASSERT_NO_FATAL_FAILURE(Start(companion.LinkPort, companion.DataFolder));

    auto* sw = Paste<TBTSchalter>(1000, 1000);
    auto* led = Paste<TBTLed>(2200, 1000);
    ASSERT_TRUE(sw && led);
    auto* switchElement = dynamic_cast<TSchalter*>(sw->FrontElement);
    auto* ledElement = dynamic_cast<TPLED*>(led->FrontElement);
    ASSERT_TRUE(switchElement && ledElement);
    switchElement->Hint = "Pumpe <ein>";
    Board().CreateSegment(QPoint(sw->Outputs[0]->StubX, sw->Outputs[0]->StubY),
                        QPoint(led->Inputs[0]->StubX, led->Inputs[0]->StubY));
    ASSERT_NO_FATAL_FAILURE(StartPublishedRun());

    TBrowser browser(chromium);
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(companion.HttpPort);
    const auto dom = browser.Run({QStringLiteral("--dump-dom")}, base + QStringLiteral("/Front?ClientNo=1&FPLNo=0"));
    ASSERT_TRUE(dom.has_value());
    const std::string webName = switchElement->GetWebName();
    const QByteArray image = QByteArray::fromStdString("src=\"" + switchElement->WebPictureLink() + "\"");
    EXPECT_TRUE(dom->contains(image)) << dom->toStdString();
    EXPECT_TRUE(dom->contains("Pumpe &lt;ein&gt;")) << dom->toStdString();
    EXPECT_FALSE(dom->contains("<ein>"));

    QTemporaryDir shots;
    const QString shot = shots.path() + QStringLiteral("/front.png");
    ASSERT_TRUE(browser.Run({QStringLiteral("--screenshot=") + shot, QStringLiteral("--hide-scrollbars")},
                            base + QStringLiteral("/Front?ClientNo=1&FPLNo=0"))
                    .has_value());
    const QImage snapshot(companion.DataFolder + QStringLiteral("TempFiles/") +
                          QString::fromStdString(switchElement->WebPictureName()) + QStringLiteral(".JPG"));
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_TRUE(ShowsPicture(QImage(shot), snapshot));
    QImage negative = snapshot;
    negative.invertPixels();
    EXPECT_FALSE(ShowsPicture(QImage(shot), negative));

    // The switch's link as the page holds it (with the page's token): action 2 switches it; the
    // LED follows at the next step.
    EXPECT_FALSE(ledElement->GetEingeschaltet());
    const QByteArray link = LinkIn(*dom, "/Details?Token=", "&Action=2");
    ASSERT_FALSE(link.isEmpty()) << dom->toStdString();
    EXPECT_TRUE(link.contains("Control=" + QByteArray::fromStdString(webName))) << link.toStdString();
    ASSERT_TRUE(browser.Run({QStringLiteral("--dump-dom")}, base + QString::fromLatin1(link)).has_value());
    EXPECT_TRUE(switchElement->State());
    EXPECT_TRUE(SpinUntil([&] { return ledElement->GetEingeschaltet(); }, 30000));

    StopPublishedRun();
}

TEST_F(WebPublishingEndToEnd, ASubmittedFieldReachesTheNumericAndTheTextInput) {
    const QString chromium = TBrowser::Find();
    if (chromium.isEmpty()) GTEST_SKIP() << "no chromium";
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    ASSERT_NO_FATAL_FAILURE(Start(companion.LinkPort, companion.DataFolder));

    // The element names the fields carry ("NE1") are the German ones.
    test::ScopedLanguage german(0);
    auto* number = Paste<TBTNumEingabe>(1000, 1000);
    auto* text = Paste<TBTStrEdit>(2200, 1000);
    ASSERT_TRUE(number && text);
    auto* numberElement = dynamic_cast<TNumEingabe*>(number->FrontElement);
    auto* textElement = dynamic_cast<TFP_Str_Edit*>(text->FrontElement);
    ASSERT_TRUE(numberElement && textElement);
    ASSERT_EQ(numberElement->ElementName, "NE1");
    ASSERT_NO_FATAL_FAILURE(StartPublishedRun());

    // The numeric input reads the decimal comma; the answer is the panel's page. The form sends
    // the token of the page it is on (the one the front page's links carry).
    TBrowser browser(chromium);
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(companion.HttpPort);
    webtest::THttpGet front(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0",
                            {}, "127.0.0.1:" + QByteArray::number(companion.HttpPort));
    ASSERT_TRUE(front.Wait(30000));
    const QString token = QString::fromLatin1(LinkIn(front.Body(), "/Details?Token=", "&").mid(15).chopped(1));
    ASSERT_EQ(token.size(), 32) << front.Body().toStdString();
    const auto page = browser.Run({QStringLiteral("--dump-dom")},
                                  base + QStringLiteral("/Submit?Client1.FPL0.MainModul.NE1=12%2C5&Token=") + token);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->contains("MainModul.NE1")) << page->toStdString();
    EXPECT_TRUE(SpinUntil([&] { return number->Outputs[0]->Value == 12.5L; }, 30000))
        << double(number->Outputs[0]->Value);

    // An encoded "+" reaches the text input as it was typed.
    const QByteArray field = "Client1.FPL0." + QUrl::toPercentEncoding(FromCp1252(textElement->GetWebName()));
    ASSERT_TRUE(browser.Run({QStringLiteral("--dump-dom")}, base + QStringLiteral("/Submit?") + QString::fromLatin1(field) +
                                                               QStringLiteral("=a%2Bb&Token=") + token)
                    .has_value());
    EXPECT_TRUE(SpinUntil([&] { return text->Outputs[0]->Text == "a+b"; }, 30000)) << text->Outputs[0]->Text;
    EXPECT_EQ(textElement->TextValue(), "a+b");
    EXPECT_EQ(number->Outputs[0]->Value, 12.5L);

    StopPublishedRun();
}

// A click on the switch's picture switches it once: the answer leads to the detail page without
// the action, which its refresh (or a reload) loads again and again without switching anything.
TEST_F(WebPublishingEndToEnd, ADetailPageLeftOpenActsOnceForItsClick) {
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    ASSERT_NO_FATAL_FAILURE(Start(companion.LinkPort, companion.DataFolder));
    auto* sw = Paste<TBTSchalter>(1000, 1000);
    ASSERT_NE(sw, nullptr);
    auto* switchElement = dynamic_cast<TSchalter*>(sw->FrontElement);
    ASSERT_NE(switchElement, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartPublishedRun());

    const QByteArray host = "127.0.0.1:" + QByteArray::number(companion.HttpPort);
    webtest::THttpGet front(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0", {}, host);
    ASSERT_TRUE(front.Wait(30000));
    const QByteArray link = LinkIn(front.Body(), "/Details?Token=", "&Action=2");
    ASSERT_FALSE(link.isEmpty()) << front.Body().toStdString();
    EXPECT_FALSE(switchElement->State());

    webtest::THttpGet click(companion.HttpPort, link, "Referer: http://" + host + "/Front?ClientNo=1&FPLNo=0\r\n", host);
    ASSERT_TRUE(click.Wait(30000));
    EXPECT_EQ(click.Status(), 303);
    // The action went to the program before the answer; the program reads it as it comes.
    EXPECT_TRUE(SpinUntil([&] { return switchElement->State(); }, 30000));
    const QByteArray location = click.Header("Location");
    EXPECT_FALSE(location.contains("Action")) << location.toStdString();
    for (int refresh = 0; refresh < 5; ++refresh) {
        SCOPED_TRACE(refresh);
        webtest::THttpGet page(companion.HttpPort, location, {}, host);
        ASSERT_TRUE(page.Wait(30000));
        EXPECT_EQ(page.Status(), 200);
        EXPECT_TRUE(page.Body().contains(QByteArray::fromStdString(switchElement->WebPictureLink())))
            << page.Body().toStdString();
        EXPECT_TRUE(switchElement->State());
    }
    StopPublishedRun();
}

// The page of a run that stopped says so in the program's language and keeps asking: once the
// run starts again, the same address shows the panel again.
TEST_F(WebPublishingEndToEnd, ThePageComesBackWhenTheRunDoes) {
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    ASSERT_NO_FATAL_FAILURE(Start(companion.LinkPort, companion.DataFolder));
    ASSERT_NE(Paste<TBTSchalter>(1000, 1000), nullptr);
    const auto get = [&] {
        webtest::THttpGet page(companion.HttpPort, "/Front?ClientNo=1&FPLNo=0");
        page.Wait(30000);
        return std::make_pair(page.Status(), page.Body());
    };
    ASSERT_NO_FATAL_FAILURE(StartPublishedRun());
    EXPECT_EQ(get().first, 200);

    StopPublishedRun();
    const auto stopped = get();
    EXPECT_EQ(stopped.first, 502);
    EXPECT_TRUE(stopped.second.contains("Das Programm hat nicht geantwortet.")) << stopped.second.toStdString();
    EXPECT_TRUE(stopped.second.contains("<meta http-equiv=\"refresh\" content=\"5\">")) << stopped.second.toStdString();

    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    EXPECT_TRUE(SpinUntil([&] { return get().first == 200; }, 30000));
    StopPublishedRun();
}

// Pages of what is not there, from the program and the companion as they run: an element the
// panel does not publish gets a page in the program's language that names it and leads back to
// the panel; a number no program has gets the companion's page that says so and does not come
// again; once the program has ended its link, the list of programs says that none publishes.
TEST_F(WebPublishingEndToEnd, PagesOfWhatIsNotThereSayWhatIsWrong) {
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    ASSERT_NO_FATAL_FAILURE(Start(companion.LinkPort, companion.DataFolder));
    ASSERT_NE(Paste<TBTSchalter>(1000, 1000), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartPublishedRun());
    const auto get = [&](const QByteArray& target) {
        auto page = std::make_unique<webtest::THttpGet>(companion.HttpPort, target);
        EXPECT_TRUE(page->Wait(30000));
        return page;
    };
    const struct {
        int language;
        const char* missing;
        const char* back;
    } languages[] = {
        {0, "Auf dieser Frontplatte gibt es kein ver\xF6" "ffentlichtes Element \"MainModul.P&lt;1&gt;\".",
         "Zur Frontplatte"},
        {1, "This front panel has no published element \"MainModul.P&lt;1&gt;\".", "To the front panel"},
        {2, "Ce panneau de contr\xF4le n'a aucun \xE9l\xE9ment publi\xE9 \"MainModul.P&lt;1&gt;\".", "Vers le panneau de contr\xF4le"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        test::ScopedLanguage language(l.language);
        const auto page = get("/Details?ClientNo=1&FPLNo=0&Control=MainModul.P%3C1%3E");
        EXPECT_EQ(page->Status(), 200);
        EXPECT_TRUE(page->Body().contains(l.missing)) << page->Body().toStdString();
        EXPECT_TRUE(page->Body().contains("<A HREF=\"/Front?ClientNo=1&FPLNo=0\">" + QByteArray(l.back) + "</A>"))
            << page->Body().toStdString();
    }
    // A number no program has: said, and not asked again.
    const auto unknown = get("/Front?ClientNo=9&FPLNo=0");
    EXPECT_EQ(unknown->Status(), 502);
    EXPECT_TRUE(unknown->Body().contains("Unter dieser Nummer ist kein Programm mit diesem Server verbunden."))
        << unknown->Body().toStdString();
    EXPECT_FALSE(unknown->Body().contains("http-equiv=\"refresh\"")) << unknown->Body().toStdString();

    StopPublishedRun();
    ASSERT_TRUE(SpinUntil([&] { return !get("/")->Body().contains("<a href=\"/Front?ClientNo=1"); }, 30000));
    const auto list = get("/");
    EXPECT_EQ(list->Status(), 200);
    EXPECT_TRUE(list->Body().contains("Zurzeit ver\xF6" "ffentlicht kein Programm seine Frontplatten \xFC" "ber diesen Server."))
        << list->Body().toStdString();
}

TEST_F(WebPublishingEndToEnd, TheTimerMakesADroppedLinkAgainAndClosingEndsIt) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QTcpServer companion;
    ASSERT_TRUE(companion.listen(QHostAddress::LocalHost, 0));
    ASSERT_NO_FATAL_FAILURE(Start(companion.serverPort(), data.path()));
    auto* timer = form->findChild<QTimer*>(QStringLiteral("Timer10Sec"));
    ASSERT_NE(timer, nullptr);
    const auto accept = [&]() -> std::unique_ptr<webtest::TLinePeer> {
        if (!SpinUntil([&] { return companion.hasPendingConnections(); }, 30000)) return nullptr;
        return std::make_unique<webtest::TLinePeer>(companion.nextPendingConnection());
    };

    window->SetWebMode(2);
    auto peer = accept();
    ASSERT_NE(peer, nullptr);
    peer->Send({"ShutDown!"});
    ASSERT_TRUE(SpinUntil([&] { return peer->Closed(); }, 30000));
    // The timer's next tick (made due at once here) connects again.
    timer->start(1);
    peer = accept();
    ASSERT_NE(peer, nullptr);
    timer->stop();

    form->close();
    EXPECT_TRUE(SpinUntil([&] { return peer->Closed(); }, 30000));
    peer->Send({"FPL=0", ""});
    EXPECT_FALSE(peer->Line(300).has_value());
    EXPECT_TRUE(launches.empty());
}

}  // namespace
}  // namespace nemrix
