// The browser element and component with the Qt WebEngine view against a web server on loopback:
// the home page on creation, a navigation from "$URL" that asks for a fresh copy and reports the
// title while the page loads, the way back, the web link line, and pages that ask the user
// something (they are declined without a dialog), and addresses that would start programs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "frontpanel/instruments/BT_Browser.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_WebBrowser.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "platform/ui/webengine/EngineWebView.h"

// Qt WebEngine's Chromium frees some of its own objects through a base of another size, which
// AddressSanitizer's new/delete size check reports inside libQt6WebEngineCore with no frame of ours.
// Only this executable links the engine, so only it turns that one check off; the other checks stay.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace nemrix {
namespace {

// Serves the test pages; "/2" sends its head and holds the rest until Release.
class PageServer {
public:
    PageServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

    // Ends the held page.
    void Release() {
        for (const QPointer<QTcpSocket>& socket : held_) {
            if (socket == nullptr) continue;
            socket->write("<p>Ende</p></body></html>");
            socket->disconnectFromHost();
        }
        held_.clear();
    }

    // Every request's head, by path, in order.
    std::vector<std::pair<QByteArray, QByteArray>> Requests;

private:
    void Serve(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QByteArray path = head.split(' ').value(1);
        Requests.emplace_back(path, head);
        QByteArray body;
        if (path == "/1") {
            body = "<html><head><title>Eins</title></head><body>1</body></html>";
        } else if (path == "/2") {
            // Enough of the head for the parser to take the title at once; the rest is held.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                          "<html><head><title>Zwei</title><!--" + QByteArray(4096, '.') + "--></head><body>");
            held_.emplace_back(socket);
            return;
        } else if (path == "/3") {
            body = "<html><head><title>Drei</title></head><body><script>alert('x'); confirm('y'); prompt('z');"
                   "window.open('/1');</script></body></html>";
        } else if (path == "/4") {
            body = "<html><head><title>&lt;b&gt;</title></head><body>4</body></html>";
        } else {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<QPointer<QTcpSocket>> held_;
};

// Chromium starts and loads in its own time on a busy machine: the waits are long, and they end as
// soon as the view is there. With a step, the circuit steps between the turns of the event loop.
constexpr int kViewWait = 30000;
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    return test::SpinUntil(
        [&] {
            if (step) step();
            return done();
        },
        kViewWait);
}

// Takes what the program would hand to the desktop to open (an address of a scheme the view does
// not load itself starts the program the desktop has for it).
class DesktopProbe : public QObject {
    Q_OBJECT

public:
    explicit DesktopProbe(const QString& scheme) : scheme_(scheme) { QDesktopServices::setUrlHandler(scheme_, this, "Open"); }
    ~DesktopProbe() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> Opened;

public Q_SLOTS:
    void Open(const QUrl& url) { Opened << url; }

private:
    QString scheme_;
};

bool DialogShown() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<QDialog*>(top) != nullptr) return true;
    }
    return false;
}

class EngineWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        platform::InstallEngineWebView();
        window.resize(400, 400);
        window.show();
    }
    void TearDown() override {
        delete element;
        platform::SetWebViewFactory({});
    }

    TFP_Browser* MakeElement(const QString& home) {
        element = new TFP_Browser;
        element->Home = home.toStdString();
        element->setParent(&window);
        element->show();
        return element;
    }
    platform::EngineWebView& View() { return *static_cast<platform::EngineWebView*>(element->View()); }

    PageServer server;
    QWidget window;
    TFP_Browser* element = nullptr;
};

TEST_F(EngineWebViewTest, ElementAndComponentDriveTheView) {
    MakeElement(server.Url("/1"));
    ASSERT_TRUE(element->HasView());
    // The element's view goes home on creation.
    ASSERT_TRUE(WaitFor([&] { return element->LocationTitle() == "Eins" && !element->ViewBusy(); }));
    EXPECT_EQ(element->Current, server.Url("/1").toStdString());

    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(6);
    auto& browser = h.Add<TBTBrowser>();
    for (int i = 0; i < 6; ++i) h.Connect(src, i, browser, i);
    for (int i = 1; i < 6; ++i) src.Set(i, 5);
    src.SetText(0, server.Url("/1").toStdString());
    element->LinkedComponent = &browser;
    browser.SetFrontElement(element);
    h.Start();
    const auto step = [&] { h.Step(); };

    // "$URL" to page 2: while it loads the title is read back, and the server was asked for a
    // fresh copy.
    src.SetText(0, server.Url("/2").toStdString());
    ASSERT_TRUE(WaitFor([&] { return h.OutText(browser, 1) == "Zwei"; }, step));
    EXPECT_EQ(h.Out(browser, 0), 5.0L);
    EXPECT_EQ(h.OutText(browser, 2), server.Url("/2").toStdString());
    EXPECT_EQ(element->Current, server.Url("/2").toStdString());
    const auto second = std::find_if(server.Requests.begin(), server.Requests.end(),
                                     [](const auto& request) { return request.first == "/2"; });
    ASSERT_NE(second, server.Requests.end());
    EXPECT_TRUE(second->second.contains("\r\nCache-Control: no-cache")) << second->second.toStdString();
    server.Release();
    ASSERT_TRUE(WaitFor([&] { return h.Out(browser, 0) == 0.0L && !element->ViewBusy(); }, step));

    // "|BCK" goes back to page 1.
    src.Set(4, 0);
    ASSERT_TRUE(WaitFor([&] { return element->LocationTitle() == "Eins" && !element->ViewBusy(); }, step));
    EXPECT_EQ(element->LocationUrl(), server.Url("/1").toStdString());

    // The web link: the current address, named by the title.
    element->Current = element->LocationUrl();
    TWebPage page;
    element->WriteWebImage(page);
    EXPECT_EQ(page, (TWebPage{"<A HREF=\"" + server.Url("/1").toStdString() + "\">Eins</A>"}));

    // Its picture is what the view shows.
    QImage picture;
    element->PaintToBitmap(picture);
    EXPECT_EQ(picture.size(), element->size());
    h.Stop();
    browser.SetFrontElement(nullptr);
    element->LinkedComponent = nullptr;
}

TEST_F(EngineWebViewTest, PagesAskNothingAndTitlesArriveEscaped) {
    MakeElement(server.Url("/3"));
    ASSERT_TRUE(WaitFor([&] { return element->LocationTitle() == "Drei" && !element->ViewBusy(); }));
    // Alert, confirmation, prompt and the new window were all declined, and no dialog showed.
    EXPECT_TRUE(WaitFor([&] { return View().Page()->DeclinedCount() >= 4; }));
    EXPECT_FALSE(DialogShown());

    // A script address goes nowhere (the page it would run in never gets its title); a page whose
    // title holds markup arrives escaped.
    QStringList titles;
    QObject::connect(&View(), &QWebEngineView::titleChanged, [&](const QString& title) { titles << title; });
    View().Navigate(QStringLiteral(" JavaScript:document.title='X'"));
    element->Navigate(server.Url("/4").toStdString());
    ASSERT_TRUE(WaitFor([&] { return element->LocationUrl() == server.Url("/4").toStdString() && !element->ViewBusy(); }));
    EXPECT_EQ(element->LocationTitle(), "<b>");
    EXPECT_FALSE(titles.contains(QStringLiteral("X")));
    element->Current = element->LocationUrl();
    TWebPage page;
    element->WriteWebImage(page);
    EXPECT_EQ(page, (TWebPage{"<A HREF=\"" + server.Url("/4").toStdString() + "\">&lt;b&gt;</A>"}));
}

// An address on "$URL" may come from a network peer: one of a scheme the view does not load itself
// is not handed to the desktop (which would start the program it has for it), and a program or a
// script file is neither shown nor started; a text file simply shows.
TEST_F(EngineWebViewTest, AddressesFromPinsStartNothingOnTheDesktop) {
    DesktopProbe otherScheme(QStringLiteral("nemrixprobe"));
    DesktopProbe files(QStringLiteral("file"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("ran"));
    QFile script(folder.filePath(QStringLiteral("run.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QFile note(folder.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("Notiz\n");
    note.close();
    const std::string scriptUrl = QUrl::fromLocalFile(script.fileName()).toString().toStdString();
    const std::string noteUrl = QUrl::fromLocalFile(note.fileName()).toString().toStdString();
    MakeElement(server.Url("/1"));
    ASSERT_TRUE(WaitFor([&] { return element->LocationTitle() == "Eins" && !element->ViewBusy(); }));
    int finished = 0;
    QObject::connect(&View(), &QWebEngineView::loadFinished, [&](bool) { ++finished; });
    const auto navigate = [&](const std::string& address) {
        const int before = finished;
        element->Navigate(address);
        return WaitFor([&] { return finished > before && !element->ViewBusy(); });
    };

    ASSERT_TRUE(navigate("nemrixprobe:hallo"));
    ASSERT_TRUE(navigate("file:///bin/sh"));
    ASSERT_TRUE(navigate(scriptUrl));
    EXPECT_NE(element->LocationUrl(), scriptUrl);
    ASSERT_TRUE(navigate(noteUrl));
    EXPECT_EQ(element->LocationUrl(), noteUrl);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(otherScheme.Opened.isEmpty());
    EXPECT_TRUE(files.Opened.isEmpty());
}

}  // namespace
}  // namespace nemrix

#include "test_EngineWebView.moc"
