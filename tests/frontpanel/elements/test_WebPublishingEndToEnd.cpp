// Web publishing end to end: the program (offscreen main and front-panel windows) and the
// web-server companion on free loopback ports, and a headless browser that loads the pages. The
// browser sees the switch's snapshot, and loading the switch's link switches the LED.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/AppServices.h"
#include "common/TestSupport.h"
#include "core/Codepage.h"
#include "core/ObjectStream.h"
#include "core/RunControl.h"
#include "core/Schaltung.h"
#include "core/formats.h"
#include "core/ui/Main.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "frontpanel/ui/WebTestPeers.h"

namespace nemrix {
namespace {

using test::SpinUntil;

template <class T>
T* Paste(TPlatine& board, int x, int y) {
    TPlatine source;
    auto component = NewObject<T>();
    component->MoveBy(x - component->X, y - component->Y);
    source.AppendObject(std::move(component));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        source.WriteObjects(&buffer, writer, false);
    }
    buffer.seek(0);
    TReader reader(&buffer);
    board.ReadObjects(&buffer, reader, 45);
    for (auto it = board.Objects.rbegin(); it != board.Objects.rend(); ++it) {
        if (auto* c = dynamic_cast<T*>(it->get())) return c;
    }
    return nullptr;
}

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

TEST(WebPublishingEndToEnd, TheBrowserSeesTheSwitchAndSwitchesTheLed) {
    const QString chromium = TBrowser::Find();
    if (chromium.isEmpty()) GTEST_SKIP() << "no chromium";
    webtest::TCompanion companion;
    ASSERT_TRUE(companion.Start());
    const TWebLinkSettings savedLink = WebLinkSettings();
    WebLinkSettings().Port = companion.LinkPort;
    WebLinkSettings().DataFolder = ToCp1252(companion.DataFolder);

    QTemporaryDir program;
    const std::string savedProgram = ProgramFolder;
    TForm1::TOptions options;
    options.ExecutablePath = program.path() + QStringLiteral("/nemrix");
    options.ShowSplash = false;
    {
        auto form = CreateMainForms(std::move(options));
        form->resize(900, 600);
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));
        auto* window = form->findChild<TFrontplatte*>();
        ASSERT_NE(window, nullptr);
        std::vector<std::string> launches;
        window->LaunchCompanion = [&](const std::string& path, const std::vector<std::string>&) {
            launches.push_back(path);
            return false;
        };

        TPlatine& board = form->MainBoard();
        auto* sw = Paste<TBTSchalter>(board, 1000, 1000);
        auto* led = Paste<TBTLed>(board, 2200, 1000);
        ASSERT_TRUE(sw && led);
        auto* switchElement = dynamic_cast<TSchalter*>(sw->FrontElement);
        auto* ledElement = dynamic_cast<TPLED*>(led->FrontElement);
        ASSERT_TRUE(switchElement && ledElement);
        switchElement->Hint = "Pumpe <ein>";
        board.CreateSegment(QPoint(sw->Outputs[0]->StubX, sw->Outputs[0]->StubY),
                            QPoint(led->Inputs[0]->StubX, led->Inputs[0]->StubY));

        // Published only while running: the run's start makes the link, the companion numbers it.
        window->SetWebMode(1);
        auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
        ASSERT_NE(f9, nullptr);
        Q_EMIT f9->activated();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
        ASSERT_TRUE(SpinUntil([] { return FrontPanelState().WebClientNo == 1; }, 10000));
        EXPECT_TRUE(launches.empty());

        TBrowser browser(chromium);
        const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(companion.HttpPort);
        const auto dom = browser.Run({QStringLiteral("--dump-dom")}, base + QStringLiteral("/Front?ClientNo=1&FPLNo=0"));
        ASSERT_TRUE(dom.has_value());
        const std::string webName = switchElement->GetWebName();
        const QByteArray image = QByteArray::fromStdString("src=\"/TempFiles/" + webName + ".jpg\"");
        EXPECT_TRUE(dom->contains(image)) << dom->toStdString();
        EXPECT_TRUE(dom->contains("Pumpe &lt;ein&gt;")) << dom->toStdString();
        EXPECT_FALSE(dom->contains("<ein>"));

        QTemporaryDir shots;
        const QString shot = shots.path() + QStringLiteral("/front.png");
        ASSERT_TRUE(browser.Run({QStringLiteral("--screenshot=") + shot, QStringLiteral("--hide-scrollbars")},
                                base + QStringLiteral("/Front?ClientNo=1&FPLNo=0"))
                        .has_value());
        const QImage snapshot(companion.DataFolder + QStringLiteral("TempFiles/") + QString::fromStdString(webName) +
                              QStringLiteral(".JPG"));
        ASSERT_FALSE(snapshot.isNull());
        EXPECT_TRUE(ShowsPicture(QImage(shot), snapshot));
        QImage negative = snapshot;
        negative.invertPixels();
        EXPECT_FALSE(ShowsPicture(QImage(shot), negative));

        // The switch's link: action 2 switches it; the LED follows at the next step.
        EXPECT_FALSE(ledElement->GetEingeschaltet());
        const QString details = QStringLiteral("/Details?ClientNo=1&FPLNo=0&Control=") +
                                QString::fromStdString(webName) + QStringLiteral("&Action=2");
        ASSERT_TRUE(browser.Run({QStringLiteral("--dump-dom")}, base + details).has_value());
        EXPECT_TRUE(switchElement->State());
        EXPECT_TRUE(SpinUntil([&] { return ledElement->GetEingeschaltet(); }));

        // The run's stop ends publishing in this mode.
        auto* esc = form->findChild<QShortcut*>(QStringLiteral("Esc"));
        ASSERT_NE(esc, nullptr);
        Q_EMIT esc->activated();
        EXPECT_FALSE(window->WebConnected());
    }
    ProgramFolder = savedProgram;
    WebLinkSettings() = savedLink;
}


TEST(WebPublishingEndToEnd, TheTimerMakesADroppedLinkAgainAndClosingEndsIt) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QTcpServer companion;
    ASSERT_TRUE(companion.listen(QHostAddress::LocalHost, 0));
    const TWebLinkSettings savedLink = WebLinkSettings();
    WebLinkSettings().Port = companion.serverPort();
    WebLinkSettings().DataFolder = ToCp1252(data.path());

    QTemporaryDir program;
    const std::string savedProgram = ProgramFolder;
    TForm1::TOptions options;
    options.ExecutablePath = program.path() + QStringLiteral("/nemrix");
    options.ShowSplash = false;
    {
        auto form = CreateMainForms(std::move(options));
        form->show();
        ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));
        auto* window = form->findChild<TFrontplatte*>();
        auto* timer = form->findChild<QTimer*>(QStringLiteral("Timer10Sec"));
        ASSERT_TRUE(window && timer);
        window->LaunchCompanion = [](const std::string&, const std::vector<std::string>&) { return false; };
        const auto accept = [&]() -> std::unique_ptr<webtest::TLinePeer> {
            if (!SpinUntil([&] { return companion.hasPendingConnections(); })) return nullptr;
            return std::make_unique<webtest::TLinePeer>(companion.nextPendingConnection());
        };

        window->SetWebMode(2);
        auto peer = accept();
        ASSERT_NE(peer, nullptr);
        peer->Send({"ShutDown!"});
        ASSERT_TRUE(SpinUntil([&] { return peer->Closed(); }));
        // The timer's next tick (made due at once here) connects again.
        timer->start(1);
        peer = accept();
        ASSERT_NE(peer, nullptr);
        timer->stop();

        form->close();
        EXPECT_TRUE(SpinUntil([&] { return peer->Closed(); }));
        peer->Send({"FPL=0", ""});
        EXPECT_FALSE(peer->Line(300).has_value());
    }
    ProgramFolder = savedProgram;
    WebLinkSettings() = savedLink;
}

}  // namespace
}  // namespace nemrix
